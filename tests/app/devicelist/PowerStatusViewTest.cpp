/*
 * Checks MakePowerStatusView, which turns a device's raw status bytes and its type into progress,
 * percentage text, a status image, a wireless flag and phone details. Values outside the expected
 * cases give empty or fallback fields, and bytes missing from a short status read as zero.
 */
#include "app/devicelist/PowerStatusView.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravo {
namespace {

TEST(PowerStatusView, ShowsLevelStateAndPhone) {
    const uint8_t charging[] = {80, 1, 0, 1, 0, 2};
    auto v = MakePowerStatusView(charging, 3);
    EXPECT_EQ(v.progress, 20);
    EXPECT_EQ(v.valueText, "80%");
    EXPECT_TRUE(v.wireless);
    EXPECT_EQ(v.statusImage, "file='power/powering.png'");
    EXPECT_TRUE(v.hasPhone);
    EXPECT_EQ(v.phoneImage, "file='power/Phone_type_samsung.png'");
    EXPECT_EQ(v.phoneText, "Phone_type_samsung");

    // The same bytes with type 2 give no phone part. Only type 3 reports a phone here.
    v = MakePowerStatusView(charging, 2);  // phones only on the mouse pad
    EXPECT_FALSE(v.hasPhone);

    // Unexpected values give a progress of 0, an empty status image, no wireless flag and the
    // no-device phone text.
    const uint8_t odd[] = {100, 7, 0, 0, 0, 9};
    v = MakePowerStatusView(odd, 3);
    EXPECT_EQ(v.progress, 0);
    EXPECT_TRUE(v.statusImage.isEmpty());
    EXPECT_FALSE(v.wireless);
    EXPECT_EQ(v.phoneText, "Phone_type_no_device");
}

// A one-byte status {55} still gives "55%", the powered image and no phone, and an empty status
// gives "0%".
TEST(PowerStatusView, ShortStatusReadsAsZeros) {
    const std::vector<uint8_t> shortStatus = {55};
    const auto v = MakePowerStatusView(shortStatus, 3);
    EXPECT_EQ(v.valueText, "55%");
    EXPECT_EQ(v.statusImage, "file='power/powered.png'");
    EXPECT_EQ(v.phoneText, "Phone_type_no_device");
    EXPECT_EQ(MakePowerStatusView({}, 1).valueText, "0%");
}

}  // namespace
}  // namespace ravo
