/*
 * Loads the device option item and the power indicator from their XML layouts through the control
 * factory. The resource path points at the skin folder beside the test binary. Each test then
 * works the control through its public methods: icons, selection, sync tick, visibility and timers
 * for the item, and status bytes and the power flag for the indicator.
 */
#include "app/devicelist/DeviceOptionUI.h"
#include "app/devicelist/MpDevicePowerUI.h"
#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/LayoutLoader.h"
#include "app/toolkit/ResourceManager.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ravo {
namespace {

class SelectorControlsTest : public ::testing::Test {
protected:
    // Each control is registered under the name its layout uses, and the resource path is set so
    // relative image paths resolve. Both must happen before any Load.
    void SetUp() override {
        CResourceManager::Instance().SetResourcePath(QCoreApplication::applicationDirPath() +
                                                     "/skin/");
        CControlFactory::Instance().RegisterControl<CDeviceOptionUI>("DeviceOption");
        CControlFactory::Instance().RegisterControl<CMpDevicePowerUI>("MpDevicePower");
    }
    // Returns ownership of the loaded root widget. EXPECT is used rather than ASSERT, so a failed
    // load gives an empty pointer, which the caller then checks with ASSERT_TRUE.
    template <class T>
    std::unique_ptr<T> Load(const char* layout) {
        QString error;
        QWidget* root = CLayoutLoader::Load(layout, nullptr, {}, &error);
        EXPECT_NE(root, nullptr) << error.toStdString();
        auto* typed = dynamic_cast<T*>(root);
        EXPECT_NE(typed, nullptr);
        return std::unique_ptr<T>(typed);
    }
};

TEST_F(SelectorControlsTest, DeviceOptionBindsIconsAndTimers) {
    auto item = Load<CDeviceOptionUI>("XML\\CustomControlXML\\DeviceOption.xml");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->BindSubControls());
    EXPECT_EQ(item->Icons().normal, "common/device_ico/unknow_device_normal.png");
    item->SetDeviceType(1, 0);
    EXPECT_EQ(item->Icons().selected, "common/device_ico/kb_device_selected.png");
    // Type 3 with subtype 5 has no icon set, so the keyboard icons from the call before stay in
    // place instead of falling back to unknow_device.
    item->SetDeviceType(3, 5);  // unknown pad kind keeps the icons
    EXPECT_EQ(item->Icons().selected, "common/device_ico/kb_device_selected.png");
    EXPECT_FALSE(item->SelectButton()->icon().isNull());

    item->SetButtonSelected(true);
    EXPECT_TRUE(item->ButtonSelected());
    item->SetButtonSelected(false);
    EXPECT_FALSE(item->ButtonSelected());
    item->SetSyncChecked(true);
    EXPECT_TRUE(item->SyncChecked());

    item->SetItemVisible(false);
    EXPECT_FALSE(item->ItemVisible());

    std::vector<int> fired;
    item->SetTimerHandler([&](CDeviceOptionUI*, int id) { fired.push_back(id); });
    // Timer 1005 is stopped right after it starts, so only 1000 may fire. qWaitFor runs the event
    // loop for up to 2000 ms until the handler has seen an id.
    item->StartTimer(1000, 5);
    item->StartTimer(1005, 10);
    item->StopTimer(1005);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fired.empty(); }, 2000));
    EXPECT_EQ(fired.front(), 1000);
}

TEST_F(SelectorControlsTest, PowerIndicatorShowsWhatTheDeviceReports) {
    auto power = Load<CMpDevicePowerUI>("XML\\CustomControlXML\\MpDevicePower.xml");
    ASSERT_TRUE(power);
    power->BindSubControls();
    power->SetDeviceType(3, 0);
    // As the device object reports it.
    IPowerDisplay& display = *power;
    // A null buffer and a negative length come first. The checks that follow show that only the
    // valid status reached the display.
    display.SetPowerStatus(nullptr, 6);
    display.SetPowerStatus(nullptr, -1);
    const uint8_t status[] = {80, 0, 0, 1, 0, 1};
    // With type 3 these bytes give the text "80%", a progress of 20, the wireless logo and the
    // powered image.
    display.SetPowerStatus(status, static_cast<int>(sizeof status));
    EXPECT_EQ(ui::GetText(ui::FindControl(power.get(), "device_power_value")).GetData(), "80%");
    EXPECT_EQ(ui::GetValue(ui::FindControl(power.get(), "device_Power_progress")), 20);
    EXPECT_TRUE(ui::IsVisible(ui::FindControl(power.get(), "device_wuxian_logo")));
    EXPECT_EQ(ui::GetBkImage(ui::FindControl(power.get(), "device_power_status")).GetData(),
              "file='power/powered.png'");
    // A power flag of 0 hides the whole power layout.
    display.SetPowerFlag(0);
    EXPECT_FALSE(ui::IsVisible(ui::FindControl(power.get(), "device_power_Layout")));
}

}  // namespace
}  // namespace ravo
