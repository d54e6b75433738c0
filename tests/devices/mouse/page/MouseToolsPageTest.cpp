// The colour picker of the DPI stages and the shooting panel on the mouse page, by cable and
// through the receiver, driven by control name: what the profile, the user files and the
// virtual mouse hold afterwards.
#include "app/devicelist/DeviceOptionUI.h"
#include "app/toolkit/ControlOps.h"
#include "devices/mouse/model/ShootImage.h"
#include "devices/mouse/page/NorvexMouseDevice.h"
#include "devices/mouse/page/ShootControlUI.h"
#include "panels/ColorSelectWnd.h"
#include "panels/FileDialogs.h"
#include "profile/ColourOptionFile.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "tests/devices/mouse/page/MousePageFixture.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualMouse.h"

#include <QFile>
#include <QLineEdit>

#include <cstring>
#include <functional>

namespace ravo {
namespace {

using virt::VirtualMouse;

// Indexes the first record of the virtual mouse's snapshot; the test checks this byte and the two
// after it against the red, green and blue of the picked colour.
constexpr size_t kStageColourByte = 14 + 9 * 2 + 6;  // stage 2's red in the record

// Answers both the open and the save dialog from `next`, but only for FileKind::ShootData; any
// other kind, or an empty `next`, returns false and leaves `path` untouched, so the panel sees no
// file chosen.
class AnsweredDialogs : public IFileDialogs {
public:
    bool OpenFileDialog(QWidget*, FileKind kind, QString* path) override {
        return Answer(kind, path);
    }
    bool SaveFileDialog(QWidget*, FileKind kind, QString* path) override {
        return Answer(kind, path);
    }
    // Stays set after an answer, so one assignment serves every later dialog: the export and the
    // import that follow it in the import test both get the same path.
    QString next;

private:
    bool Answer(FileKind kind, QString* path) {
        if (kind != FileKind::ShootData || next.isEmpty())
            return false;
        *path = next;
        return true;
    }
};

class MouseToolsPageTest : public test::MousePageFixture {
protected:
    // Each early return after the base SetUp is needed because a fatal assertion there only leaves
    // that function. The dialogs are installed before the mouse is plugged. User gun files are
    // removed and the panel reloaded, so guns come from the defaults. The colour option file is
    // removed so favourite slot 0 starts empty, which the colour test relies on.
    void SetUp() override {
        MousePageFixture::SetUp();
        if (HasFatalFailure())
            return;
        SetFileDialogs(&dialogs);
        PlugMouse(std::make_shared<virt::VirtualMouseMemory>());
        if (HasFatalFailure())
            return;
        // Each case starts from the shipped guns and palette.
        ASSERT_NE(Panel(), nullptr);
        for (int n = 0; n < kShootGunCount; ++n)
            QFile::remove(Panel()->Files().UserPath(n));
        ASSERT_TRUE(Panel()->LoadShootPanel());
        QFile::remove(UserDataFolder() + kColourOptionFile);
    }
    // The picker observer is cleared first because its lambda holds references into PickStageTwo's
    // frame. The dialog hook is dropped before the base tear-down runs.
    void TearDown() override {
        SetColourPickerObserver({});
        SetFileDialogs(nullptr);
        MousePageFixture::TearDown();
    }

    // Null when no control has that name or it is not a CShootControlUI.
    CShootControlUI* Panel() const {
        return dynamic_cast<CShootControlUI*>(Control("ShootControlItem"));
    }
    // On a missing or non-button control the ASSERT only leaves this helper, and the failure
    // message carries the control's name; the calling test carries on.
    void Click(const QString& name) {
        auto* button = qobject_cast<QAbstractButton*>(Control(name));
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
    // Clicks "DPI_color_option_2" and, inside the picker, runs `steps` and presses `button`.
    void PickStageTwo(const std::function<void(CColorSelectWnd&)>& steps, const char* button) {
        // `ran` proves the click really opened the picker. Without it, steps that never ran would
        // leave the later expectations to compare stale values.
        bool ran = false;
        SetColourPickerObserver([&](CColorSelectWnd& w) {
            ran = true;
            steps(w);
            qobject_cast<QAbstractButton*>(w.FindControl(button))->click();
        });
        Click("DPI_color_option_2");
        EXPECT_TRUE(ran);
    }
    static void Choose(CColorSelectWnd& w, const QString& name) {
        qobject_cast<QAbstractButton*>(w.FindControl(name))->click();
    }
    // The profile file's "StageDPIs"[stage] as (red, green, blue).
    std::array<int, 3> StoredStageColour(int stage) const {
        const Json::Value doc = LoadJsonFile(Mouse()->GetProfilePath().GetData());
        // std::function gives the lambda a name it can call itself through; a lambda declared with
        // auto cannot refer to itself.
        std::function<const Json::Value*(const Json::Value&)> find =
            [&](const Json::Value& v) -> const Json::Value* {
            if (v.isArray()) {
                for (const Json::Value& e : v)
                    if (const Json::Value* found = find(e))
                        return found;
            }
            if (!v.isObject())
                return nullptr;
            if (v.isMember("DPIStages"))
                return &v["DPIStages"];
            for (const auto& name : v.getMemberNames())
                if (const Json::Value* found = find(v[name]))
                    return found;
            return nullptr;
        };
        const Json::Value* dpi = find(doc);
        if (dpi == nullptr)
            return {-1, -1, -1};
        // A stage that is missing from the file reads as null, and jsoncpp's asInt on null is 0,
        // so the result is (0, 0, 0) rather than an exception.
        const Json::Value& s = (*dpi)["StageDPIs"][stage];
        return {s["StageColorR"].asInt(), s["StageColorG"].asInt(), s["StageColorB"].asInt()};
    }

    AnsweredDialogs dialogs;
};

TEST_P(MouseToolsPageTest, PickedStageColourIsSavedAndWrittenAndCancelChangesNothing) {
    uint32_t preset = 0;
    PickStageTwo(
        [&](CColorSelectWnd& w) {
            Choose(w, "collect_color_option_0");  // empty: the next colour fills it
            // The preset's colour is read from the swatch before it is chosen, so every later
            // check compares against what the picker offered.
            preset = ui::GetBkColor(w.FindControl("color_option_7"));
            Choose(w, "color_option_7");
        },
        "okbtn");
    // Pins the preset so the profile and record checks below can expect exactly (0, 255, 0).
    ASSERT_EQ(preset, 0xFF00FF00u);
    EXPECT_EQ(Mouse()->GetDpiColour(2), preset);
    EXPECT_EQ(StoredStageColour(2), (std::array<int, 3>{0, 255, 0}));
    // The snapshot is taken after the OK press, so record 0 must already hold the new colour.
    const auto state = memory->Snapshot();
    const uint8_t* record = state.Record(0);
    EXPECT_EQ(record[kStageColourByte], 0);
    EXPECT_EQ(record[kStageColourByte + 1], 255);
    EXPECT_EQ(record[kStageColourByte + 2], 0);

    // Cancelled: the stage, the profile and the mouse keep the green; the favourite stays.
    const QByteArray profileBefore = [&] {
        QFile f(Mouse()->GetProfilePath().GetData());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    firmware->ClearRequests();
    uint32_t favourite = 0;
    PickStageTwo(
        [&](CColorSelectWnd& w) {
            // Slot 0 was filled by the first pick, so it must now hold the preset.
            favourite = ui::GetBkColor(w.FindControl("collect_color_option_0"));
            Choose(w, "color_option_13");
        },
        "laterbtn");
    EXPECT_EQ(favourite, preset);
    EXPECT_EQ(Mouse()->GetDpiColour(2), preset);
    EXPECT_EQ(StoredStageColour(2), (std::array<int, 3>{0, 255, 0}));
    QFile f(Mouse()->GetProfilePath().GetData());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), profileBefore);
    EXPECT_TRUE(Requests(0x06).empty());
}

TEST_P(MouseToolsPageTest, BulletTwoFromTheControlsWritesItsSixEventsAndTheMouseGetsTheImage) {
    EXPECT_TRUE(ui::IsVisible(Control("mouse_device_seting_option_3")));
    Click("mouse_device_seting_option_3");
    Click("shoot_gun_op_1");
    Click("bullet_op_2");
    auto* xCheck = qobject_cast<QAbstractButton*>(Control("bullet_x_check"));
    ASSERT_NE(xCheck, nullptr);
    // Unchecking first and then clicking leaves the box checked whatever its starting state.
    if (xCheck->isChecked())
        xCheck->click();
    xCheck->click();  // to the left
    auto* yCheck = qobject_cast<QAbstractButton*>(Control("bullet_y_check"));
    if (yCheck->isChecked())
        yCheck->click();  // downwards
    TypeAndLeave("bullet_x_eidt", "3");
    TypeAndLeave("bullet_y_eidt", "7");
    TypeAndLeave("bullet_delay_eidt", "40");
    EXPECT_EQ(ui::GetText(xCheck).GetData(), "Move left");

    const Json::Value gun = LoadJsonFile(Panel()->Files().UserPath(1));
    const char* expected[] = {"down 1 10 1", "up 1 0 1",   "down 3 5 4",
                              "up 7 40 5",   "down 0 0 4", "up 0 0 5"};
    for (int i = 0; i < 6; ++i) {
        // Bullet n owns events 6n to 6n + 5, so bullet 2 owns events 12 to 17. Each expected
        // string is "action button delay type". The typed 3 appears as event 14's button; the
        // typed 7 and 40 appear as event 15's button and delay.
        const Json::Value& e = gun["Events"][12 + i];
        EXPECT_EQ(e["Action"].asString() + " " + std::to_string(e["Button"].asInt()) + " " +
                      std::to_string(e["Delay"].asInt()) + " " + std::to_string(e["Type"].asInt()),
                  expected[i])
            << "event " << 12 + i;
    }
    // Gun 0 was never selected, so its user file must still equal the shipped default.
    EXPECT_EQ(LoadJsonFile(Panel()->Files().UserPath(0)), Panel()->Files().DefaultGun(0));

    firmware->ClearRequests();
    Click("shootdate_save_btn");
    std::vector<uint8_t> image;
    ASSERT_TRUE(LoadShootImage(Mouse()->UserFolder().GetData(), image));
    const auto writes = Requests(0x17);
    // 56 bytes a chunk by cable, 24 through the receiver's radio hop.
    const size_t chunk = GetParam() == VirtualMouse::Link::Receiver ? 24 : 56;
    // Ceiling division: an image of 2920 bytes by cable gives (2920 + 55) / 56 = 53 writes, and
    // through the receiver (2920 + 23) / 24 = 122.
    ASSERT_EQ(writes.size(), (image.size() + chunk - 1) / chunk);
    // The first chunk carries the header: marker, size, four guns and their offsets.
    const uint8_t* head = writes[0].report.data() + 8;
    EXPECT_EQ(head[0] | head[1] << 8, 0x55AA);
    EXPECT_EQ(head[2] | head[3] << 8, 2920);
    EXPECT_EQ(head[4] | head[5] << 8, 4);
    EXPECT_EQ(head[16] | head[17] << 8, 24);
    EXPECT_EQ(head[18] | head[19] << 8, 24 + 724);
    const auto state = memory->Snapshot();
    // Every byte of the saved image must have reached the mouse's shoot memory.
    EXPECT_EQ(std::memcmp(state.shootMemory.data(), image.data(), image.size()), 0);
    // Bullet 2 of gun 1 in the mouse: move left 3 after 5 ms, move down 7, then 40 ms.
    const size_t at = 24 + 724 + 4 + 14 * 4;
    EXPECT_EQ(
        std::vector<uint8_t>(state.shootMemory.begin() + at, state.shootMemory.begin() + at + 8),
        (std::vector<uint8_t>{5, 0, 0x84, 3, 40, 0, 0x05, 7}));
    EXPECT_TRUE(window->NoticeText().isEmpty());
}

TEST_P(MouseToolsPageTest, AMalformedImportIsRefusedAndAnExportedGunImportsIntoAnother) {
    Click("mouse_device_seting_option_3");
    Click("shoot_gun_op_2");
    // Gun 2's file as it stood before either import, which the final check expects to see copied
    // into gun 0.
    const Json::Value before = LoadJsonFile(Panel()->Files().UserPath(2));
    const QString bad = UserDataFolder() + "bad.shoot";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ \"Events\": [ { \"Action\": \"down\", \"Button\": 1, \"Type\": 1 } ] }");
    }
    dialogs.next = bad;
    Click("shootdate_import_btn");
    EXPECT_EQ(LoadJsonFile(Panel()->Files().UserPath(2)), before);
    EXPECT_FALSE(Panel()->Note().isEmpty());

    const QString exported = UserDataFolder() + "gun3.shoot";
    // `next` is not reset, so the export writes gun 2 to this path and the import after gun 0 is
    // selected reads it straight back.
    dialogs.next = exported;
    Click("shootdate_export_btn");
    Click("shoot_gun_op_0");
    Click("shootdate_import_btn");
    EXPECT_EQ(LoadJsonFile(Panel()->Files().UserPath(0)), before);
}

TEST_P(MouseToolsPageTest, OffLineTheGunsAreNotWrittenAndTheUserIsTold) {
    // Only the receiver can be taken off line.
    if (GetParam() != VirtualMouse::Link::Receiver)
        GTEST_SKIP() << "a cable is always on line";
    firmware->SetOnline(false);
    firmware->ClearRequests();
    Click("mouse_device_seting_option_3");
    Click("shootdate_save_btn");
    // Every request logged while off line must carry 0xAA at byte 3, so any other request sent by
    // the save fails the test.
    for (const auto& r : firmware->Requests())
        EXPECT_EQ(r.report[3], 0xAA);
    EXPECT_FALSE(window->NoticeText().isEmpty());
}

// Each test runs once per link; the name generator gives the instances readable "Cable" and
// "Receiver" suffixes.
INSTANTIATE_TEST_SUITE_P(Links, MouseToolsPageTest,
                         ::testing::Values(VirtualMouse::Link::Cable, VirtualMouse::Link::Receiver),
                         [](const auto& param) {
                             return param.param == VirtualMouse::Link::Cable ? "Cable" : "Receiver";
                         });

}  // namespace
}  // namespace ravo
