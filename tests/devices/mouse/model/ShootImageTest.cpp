// The mouse's shooting image: header, offsets and the four-byte events, built only from guns.
#include "devices/mouse/model/ShootData.h"
#include "devices/mouse/model/ShootImage.h"
#include "profile/JsonFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ravo {
namespace {

// Reads a 16-bit value low byte first: bytes 0xAA then 0x55 give 0x55AA.
uint16_t At16(const std::vector<uint8_t>& image, size_t at) {
    return static_cast<uint16_t>(image[at] | image[at + 1] << 8);
}

// Gun 1, bullet 2 gets a pause of 0x1234, so both delay bytes are non-zero and their order shows
// in the image.
std::array<Json::Value, 4> FourGuns() {
    std::array<Json::Value, 4> guns;
    for (size_t n = 0; n < guns.size(); ++n)
        guns[n] = MakeShootGun({});
    WriteShootBullet(guns[1], 2, ShootBullet{true, 3, false, 7, 0x1234});
    return guns;
}

// The header holds 0x55AA, the total size and the gun count 4, then ten zero bytes, then one
// offset per gun from byte 16. Each gun's block starts at 24 plus its index times the block size,
// and begins with its event count and a zero word.
TEST(ShootImageTest, HeaderOffsetsAndEvents) {
    std::vector<uint8_t> image;
    QString error;
    ASSERT_TRUE(BuildShootImage(FourGuns(), image, &error)) << error.toStdString();
    const size_t events = 4 * kShootEventsPerGun;
    ASSERT_EQ(image.size(), kShootImageHeaderBytes + 4 * events);
    EXPECT_EQ(At16(image, 0), 0x55AA);
    EXPECT_EQ(At16(image, 2), image.size());
    EXPECT_EQ(At16(image, 4), 4);
    for (size_t i = 6; i < 16; ++i)
        EXPECT_EQ(image[i], 0) << i;
    const size_t block = 4 + 4 * kShootEventsPerGun;
    for (size_t n = 0; n < 4; ++n) {
        const size_t offset = 24 + n * block;
        EXPECT_EQ(At16(image, 16 + 2 * n), offset) << n;
        EXPECT_EQ(At16(image, offset), kShootEventsPerGun) << n;
        EXPECT_EQ(At16(image, offset + 2), 0) << n;
    }
    // Gun 1, bullet 2: events 12 ... 17 as delay low, delay high, type (| 0x80 for "down"),
    // button.
    const size_t first = 24 + block + 4 + 12 * 4;
    // Event 12's delay 10 gives 10, 0, and "down" with type 1 gives 0x81; event 15's pause 0x1234
    // gives 0x34, 0x12 ahead of type 5 and button 7.
    const std::vector<uint8_t> expected = {10,   0,    0x81, 1, 0, 0, 0x01, 1, 5, 0, 0x84, 3,
                                           0x34, 0x12, 0x05, 7, 0, 0, 0x84, 0, 0, 0, 0x05, 0};
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + static_cast<long>(first),
                                   image.begin() + static_cast<long>(first + 24)),
              expected);
}

TEST(ShootImageTest, AFileThatIsNoGunIsRefusedBeforeItsSizeCanWrap) {
    // 16400 events would make a size of 65,640: 104 as 16 bits.
    std::array<Json::Value, 4> guns = FourGuns();
    for (int i = 0; i < 16400 - kShootEventsPerGun; ++i)
        guns[3]["Events"].append(guns[3]["Events"][i % 6]);
    // The image starts non-empty, so the test can show that a refusal clears it; the error must
    // also name the gun.
    std::vector<uint8_t> image{1, 2, 3};
    QString error;
    EXPECT_FALSE(BuildShootImage(guns, image, &error));
    EXPECT_TRUE(image.empty());
    EXPECT_TRUE(error.contains("gun 3")) << error.toStdString();
}

// The default folder "none/" does not exist, so with only three guns saved no image loads. Once
// the fourth is saved, the loaded image equals one built directly from the same guns.
TEST(ShootImageTest, LoadedFromTheUserFolderOnlyWhenAllFourAreGuns) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ShootFiles files(folder, folder + "none/");
    const auto guns = FourGuns();
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(files.SaveGun(n, guns[static_cast<size_t>(n)]));
    std::vector<uint8_t> image;
    EXPECT_FALSE(LoadShootImage(folder, image));
    ASSERT_TRUE(files.SaveGun(3, guns[3]));
    ASSERT_TRUE(LoadShootImage(folder, image));
    std::vector<uint8_t> direct;
    ASSERT_TRUE(BuildShootImage(guns, direct));
    EXPECT_EQ(image, direct);
}

}  // namespace
}  // namespace ravo
