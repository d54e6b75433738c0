/*
 * Checks how a device type and subtype map to icon paths and a name key, and that every image the
 * mapping can name is present in the skin folder next to the test binary. The first test traces
 * the lookup from numbers to paths. The second goes the other way, starting from each stem and
 * each power or phone image, and checks that the file exists on disk.
 */
#include "app/devicelist/DeviceIcons.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace ravo {
namespace {

// Each case maps a (type, sub) pair to a stem, and the stem builds every path. For example, (1, 0)
// gives "common/device_ico/kb_device_normal.png" and "kb_device_name_text". Types 4 and 7 share
// hd_device. Types 0 and 9 both get unknow_device.
TEST(DeviceIcons, ByTypeAndSubType) {
    struct Case {
        int type, sub;
        const char* stem;
    };
    const Case cases[] = {
        {1, 0, "kb_device"},      {9, 0, "unknow_device"},  {2, 0, "ms_device"},
        {3, 0, "hard_mp_device"}, {3, 1, "soft_mp_device"}, {4, 0, "hd_device"},
        {7, 0, "hd_device"},      {5, 0, "hub_device"},     {0, 0, "unknow_device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const auto icons = IconsForDevice(c.type, c.sub);
        ASSERT_TRUE(icons);
        EXPECT_EQ(icons->normal, QString("common/device_ico/%1_normal.png").arg(c.stem));
        EXPECT_EQ(icons->synchroSelected,
                  QString("common/device_ico/%1_synchro_selected.png").arg(c.stem));
        EXPECT_EQ(icons->nameText, QString("%1_name_text").arg(c.stem));
    }
    // Type 3 accepts subtypes 0 and 1 here. Subtype 2 gives an empty result instead of the
    // unknow_device stem that unknown types get.
    EXPECT_FALSE(IconsForDevice(3, 2));
}

TEST(DeviceIcons, EveryImageShipsInTheSkin) {
    const QString skin = QCoreApplication::applicationDirPath() + "/skin/";
    for (const char* stem : {"kb_device", "ms_device", "hard_mp_device", "soft_mp_device",
                             "hd_device", "hub_device", "unknow_device"}) {
        const DeviceIcons icons = IconsForStem(stem);
        for (const QString& file :
             {icons.normal, icons.selected, icons.synchroNormal, icons.synchroSelected})
            EXPECT_TRUE(QFileInfo::exists(skin + file)) << file.toStdString();
    }
    // Power and phone images sit under skin/power/ as plain .png files, apart from the device
    // icons.
    for (const char* file : {"powered", "powering", "power", "Phone_type_iphone",
                             "Phone_type_samsung", "Phone_type_other", "Phone_type_no_device"})
        EXPECT_TRUE(QFileInfo::exists(skin + "power/" + file + ".png")) << file;
}

}  // namespace
}  // namespace ravo
