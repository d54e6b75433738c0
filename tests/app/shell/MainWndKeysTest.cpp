// ctest-labels: threads
// Key assignment and keyboard options end to end: the main window with the virtual keyboard,
// driven through its controls by name, read back from the keyboard's memory and the profile.
#include "app/devicelist/DeviceOptionUI.h"
#include "app/toolkit/ControlOps.h"
#include "device/protocol/KeyboardCommands.h"
#include "devices/common/model/LightRecord.h"
#include "devices/common/page/DeviceNotices.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/KeySetControlUI.h"
#include "profile/JsonFiles.h"
#include "tests/app/shell/MainWndFixture.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <functional>
#include <string>

namespace ravo {
namespace {

using virt::VirtualKeyboard;

// The A key ("key_41" is a keypad key, which this keyboard does not have).
constexpr int kEditedKey = 64;

class MainWndKeysTest : public test::MainWndFixture {
public:
    // Each test gets a new memory and a new cable firmware; Restart later keeps this memory, so
    // stored state carries over.
    void SetUp() override {
        MainWndFixture::SetUp();
        if (HasFatalFailure())
            return;
        memory = std::make_shared<virt::VirtualKeyboardMemory>();
        firmware = std::make_shared<VirtualKeyboard>(VirtualKeyboard::Link::Cable, memory);
        StartKeyboard();
    }
    void TearDown() override {
        // The refusal setting is static and would outlast the fixture, so it is reset here for the
        // next test.
        CDeviceHook::RefuseInstallForTesting(false);
        MainWndFixture::TearDown();
    }

    void StartKeyboard() {
        WaitShown();
        // The keyboard is plugged only after the window is shown.
        cable = bus->Plug(virt::KeyboardCableInterfaces(), firmware);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Keyboard() && Keyboard()->Link().IsOpen(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Keyboard()->GetAssignments().empty(); }));
        // A selectchanged notification for key_Op_tab is routed as a tab click would route it; the
        // key page is function page 2.
        window->Router().Route("selectchanged", "key_Op_tab");
        ASSERT_EQ(Keyboard()->GetFunctionPage(), 2);
    }

    // A second program start on the same keyboard and the same files.
    void Restart() {
        // Follows the same order as TearDown (unplug, destroy the window, remove the backend),
        // then runs the base SetUp for a new bus and window.
        bus->Unplug(cable);
        window.reset();
        HidBus::Instance().SetBackends({});
        MainWndFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // A new firmware object on the old memory stands for the same keyboard, with everything
        // written to it kept.
        firmware = std::make_shared<VirtualKeyboard>(VirtualKeyboard::Link::Cable, memory);
        StartKeyboard();
    }

    CNorvexKeyboardDevice* Keyboard() const {
        MainDevice* device = window->CurrentDevice();
        // The result is null when no device is current or the page is not a CNorvexKeyboardDevice;
        // Panel and the helpers below assume it is not null.
        return device ? dynamic_cast<CNorvexKeyboardDevice*>(device->Page()) : nullptr;
    }
    CKeySetControlUI* Panel() const { return Keyboard()->KeyPanel(); }
    // A control of the keyboard's page (the mouse page has controls of the same names).
    QWidget* KeyboardControl(const char* name) const {
        return Keyboard() ? ui::FindControl(Keyboard(), name) : nullptr;
    }
    QWidget* PanelControl(const char* name) const { return ui::FindControl(Panel(), name); }
    QComboBox* Combo(const char* name) const {
        return qobject_cast<QComboBox*>(PanelControl(name));
    }
    QLineEdit* Edit(const char* name) const { return qobject_cast<QLineEdit*>(PanelControl(name)); }

    void ClickKey(int key) {
        CDeviceKeyButtonUI* button = Keyboard()->KeyButton(key);
        ASSERT_NE(button, nullptr);
        button->click();
    }
    void ClickPanel(const char* name) {
        auto* button = qobject_cast<QAbstractButton*>(PanelControl(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }
    // The user picks an item; the list raises its notification.
    void Choose(const char* list, int index) {
        QComboBox* combo = Combo(list);
        ASSERT_NE(combo, nullptr) << list;
        ASSERT_LT(index, combo->count()) << list;
        combo->setCurrentIndex(index);
    }
    void ChooseKind(int kind) {
        QComboBox* combo = Combo("keyset_function_combo");
        ASSERT_NE(combo, nullptr);
        // Kinds are found by their item data, the kind number as a string, not by position in the
        // list.
        const int item = combo->findData(QString::number(kind));
        ASSERT_GE(item, 0) << kind;
        combo->setCurrentIndex(item);
    }
    // Typing into a field and leaving it, as the user does.
    void Type(const char* field, const QString& text) {
        QLineEdit* edit = Edit(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        edit->setText(text);
        Keyboard()->KeyButton(0)->setFocus();
    }
    void FocusCapture() {
        // The window is activated first, because in an inactive window setFocus does not give the
        // field focus and the check below would fail.
        window->activateWindow();
        Edit("keyset_keyboard_text_edit")->setFocus();
        // Processing events lets the field's focus-in handling run, and that is where capture
        // installs the key hook.
        QApplication::processEvents();
        ASSERT_TRUE(Edit("keyset_keyboard_text_edit")->hasFocus());
    }
    void LeaveCapture() {
        // Moving focus to a key button ends capture; the hook is then removed, as
        // TheCaptureFieldTakesKeysOnlyWhileFocused checks.
        Keyboard()->KeyButton(0)->setFocus();
        QApplication::processEvents();
    }

    KeyCodeBytes TableCode(int key) const {
        // KeyMap gives the key's position p, and the entry spans bytes 3p to 3p+2 of the key
        // table; for example, p = 10 reads bytes 30, 31 and 32.
        const auto s = memory->Snapshot();
        const size_t p = Keyboard()->KeyMap().Position(key);
        return {s.keyTable[3 * p], s.keyTable[3 * p + 1], s.keyTable[3 * p + 2]};
    }
    KeyCode ProfileCode(int key) const {
        // The profile is read from disk on each call, so the result reflects only what was saved:
        // the Assignment of entry key in the first device's KeyList, passed as an unsigned integer
        // to KeyCodeFromInt.
        const Json::Value doc = LoadJsonFile(Keyboard()->GetProfilePath().GetData());
        const Json::Value& list = doc["Device"][0]["KeyList"];
        return KeyCodeFromInt(list[key]["Assignment"].asUInt());
    }
    // A key's caption is read from its button's tool tip.
    QString Caption(int key) const { return Keyboard()->KeyButton(key)->toolTip(); }

    void WriteMacros(int count) {
        const QString folder = Keyboard()->UserFolder().GetData();
        Json::Value config;
        for (int m = 0; m < count; ++m) {
            // Identifiers of the form the library makes: only those name files.
            char guid[32];
            // m is padded to three digits, so m = 1 ends in _001.
            std::snprintf(guid, sizeof guid, "2026_01_02_03_04_05_%03d", m);
            config["MacroInfo"][m]["MacroName"] = "macro_" + std::to_string(m + 1);
            config["MacroInfo"][m]["Guid"] = guid;
            Json::Value file;
            // Each macro file holds one down event and one up event, with the same type, button
            // and delay.
            for (int e = 0; e < 2; ++e) {
                file["Events"][e]["Action"] = e == 0 ? "down" : "up";
                file["Events"][e]["Type"] = 10;
                file["Events"][e]["Button"] = 4;
                file["Events"][e]["Delay"] = "20";
            }
            ASSERT_TRUE(WriteJsonFile(file, folder + QString::fromLatin1(guid) + ".mac"));
        }
        // macro.config is written after all the event files and lists the macros in order, named
        // macro_1 to macro_count.
        ASSERT_TRUE(WriteJsonFile(config, folder + "macro.config"));
    }

    std::shared_ptr<virt::VirtualKeyboardMemory> memory;
    std::shared_ptr<VirtualKeyboard> firmware;
    std::shared_ptr<virt::VirtualDevice> cable;
};

TEST_F(MainWndKeysTest, ClickingAKeyShowsItsFunction) {
    ASSERT_FALSE(ui::IsVisible(Panel()));
    ClickKey(kEditedKey);
    // Visibility is checked relative to the keyboard page rather than on screen.
    ASSERT_TRUE(Panel()->isVisibleTo(Keyboard()));
    // An untouched key shows the default kind.
    EXPECT_EQ(Panel()->SelectedKind(), keykind::kDefault);
    // An untouched key's current code equals the keyboard's default code for that key.
    const KeyCodeBytes factory = KeyboardDefaultCode(kEditedKey);
    EXPECT_EQ(Panel()->Entry().current.code, (KeyCode{factory.type, factory.p1, factory.p2}));
    // Nothing has been edited yet, so there is nothing to save to the profile.
    EXPECT_FALSE(PanelControl("key_butt_prosave")->isEnabled());

    // On another function page a click opens nothing.
    Keyboard()->SelectKey(-1);
    window->Router().Route("selectchanged", "deng_Op_tab");
    ui::SetVisible(Panel(), false);
    ClickKey(kEditedKey);
    EXPECT_FALSE(ui::IsVisible(Panel()));
}

// Pairs one edit made through the panel with the bytes it must produce; the profile and the key
// table are listed apart because they can differ, as the macro case shows.
struct KindCase {
    const char* name;
    std::function<void(MainWndKeysTest&)> edit;
    KeyCodeBytes stored;   // in the profile
    KeyCodeBytes written;  // in the keyboard's key table
};

class KeyKindsTest : public MainWndKeysTest {
protected:
    void RunCase(const KindCase& c) {
        SCOPED_TRACE(c.name);
        ClickKey(kEditedKey);
        c.edit(*this);
        // keysave is clicked only when it is enabled, because ClickPanel asserts that the button
        // is enabled and some edits leave it disabled.
        if (PanelControl("key_butt_keysave")->isEnabled())
            ClickPanel("key_butt_keysave");
        ClickPanel("key_butt_prosave");
        EXPECT_TRUE(window->KeyEditsWritten());
        EXPECT_FALSE(PanelControl("key_butt_prosave")->isEnabled());
        EXPECT_EQ(TableCode(kEditedKey), c.written);
        const KeyCode stored = ProfileCode(kEditedKey);
        EXPECT_EQ((KeyCodeBytes{stored.type, stored.param1, stored.param2}), c.stored);
    }
};

TEST_F(KeyKindsTest, EachFunctionKindReachesTheKeyTable) {
    // Three macros are written and the name lists reloaded, so the macro list has items 0 to 2.
    WriteMacros(3);
    Keyboard()->ReloadNameLists();
    Panel()->SetMacroNames(Keyboard()->MacroNames());
    // The cases run in order on the same key, each one over the result of the one before.
    const KindCase cases[] = {
        {"media: volume up",
         [](MainWndKeysTest& t) {
             t.ChooseKind(keykind::kMedia);
             t.Choose("keyset_media_combo", 6);
         },
         {0x30, 0xE9, 0x00},
         {0x30, 0xE9, 0x00}},
        {"Esc pressed in the capture field",
         [](MainWndKeysTest& t) {
             t.ChooseKind(keykind::kKeyboardKey);
             t.FocusCapture();
             // Esc in the focused field is captured as the key to assign.
             QTest::keyClick(t.Edit("keyset_keyboard_text_edit"), Qt::Key_Escape);
             t.LeaveCapture();
         },
         {0x20, 0x00, 0x29},
         {0x20, 0x00, 0x29}},
        {"Ctrl+Shift+A pressed together",
         [](MainWndKeysTest& t) {
             t.ChooseKind(keykind::kKeyboardKey);
             t.FocusCapture();
             QLineEdit* field = t.Edit("keyset_keyboard_text_edit");
             // Presses and releases come in the order a user makes them, and each carries the
             // modifier state it would have.
             QTest::keyPress(field, Qt::Key_Control);
             QTest::keyPress(field, Qt::Key_Shift, Qt::ControlModifier);
             QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
             QTest::keyRelease(field, Qt::Key_Shift, Qt::ControlModifier);
             QTest::keyRelease(field, Qt::Key_Control);
             // Two + separators join the two modifier names and the key name.
             EXPECT_EQ(field->text().count(QLatin1Char('+')), 2) << field->text().toStdString();
             t.LeaveCapture();
         },
         {0x20, 0x03, 0x04},
         {0x20, 0x03, 0x04}},
        {"right Alt pressed alone",
         [](MainWndKeysTest& t) {
             t.ChooseKind(keykind::kKeyboardKey);
             t.FocusCapture();
             // As X11 delivers it: the Linux key code of right Alt plus 8.
             QKeyEvent press(QEvent::KeyPress, Qt::Key_AltGr, Qt::NoModifier, 100 + 8, 0, 0);
             QKeyEvent release(QEvent::KeyRelease, Qt::Key_AltGr, Qt::NoModifier, 100 + 8, 0, 0);
             QApplication::sendEvent(t.Edit("keyset_keyboard_text_edit"), &press);
             QApplication::sendEvent(t.Edit("keyset_keyboard_text_edit"), &release);
             EXPECT_EQ(t.Panel()->SelectedModifier(), 3);
             EXPECT_TRUE(t.Edit("keyset_keyboard_text_edit")->text().isEmpty());
             t.LeaveCapture();
         },
         {0x20, 0x04, 0x00},
         {0x20, 0x04, 0x00}},
        // The keyboard numbers the macros it is sent: macro 2 is the only one, so its first.
        {"macro 2 played 5 times",
         [](MainWndKeysTest& t) {
             t.ChooseKind(keykind::kMacro);
             // Index 2 is the third of the macros written.
             t.Choose("keyset_macro_combo", 2);
             t.Choose("keyset_macro_over_combo", kMacroRepeatCountMode);
             t.Type("keyset_macro_cycle_edit", "5");
         },
         {0x71, 0x02, 0x05},
         {0x71, 0x00, 0x05}},
        {"wheel direction 1, count 3",
         [](MainWndKeysTest& t) {
             t.ChooseKind(keykind::kMouseWheel);
             t.Choose("keyset_mousewheel_combo", 1);
             // Every field is filled, so none keeps a value from an earlier case on the same key.
             t.Type("keyset_mousewheel_delay_edit", "0");
             t.Type("keyset_mousewheel_speed_edit", "0");
             t.Type("keyset_mousewheel_num_edit", "3");
         },
         {0x12, 0x00, 0xFD},
         {0x12, 0x00, 0xFD}},
        {"swing delay 20 is clamped to 15 and shown so",
         [](MainWndKeysTest& t) {
             t.ChooseKind(keykind::kMouseSwing);
             t.Choose("keyset_mouseswing_combo", 1);
             t.Type("keyset_mouseswing_speed_edit", "2");
             t.Type("keyset_mouseswing_num_edit", "3");
             t.Type("keyset_mouseswing_delay_edit", "20");
             EXPECT_EQ(t.Edit("keyset_mouseswing_delay_edit")->text(), QStringLiteral("15"));
         },
         {0x11, 0xF2, 0x83},
         {0x11, 0xF2, 0x83}},
        {"mouse middle button",
         [](MainWndKeysTest& t) {
             t.ChooseKind(keykind::kMouseButton);
             t.Choose("keyset_mousekey_combo", 1);
         },
         {0x10, 0x04, 0x00},
         {0x10, 0x04, 0x00}},
        {"disabled",
         [](MainWndKeysTest& t) {
             t.ChooseKind(keykind::kKeyboardKey);  // empty name, no modifier
         },
         {0x20, 0x00, 0x00},
         {0x20, 0x00, 0x00}},
    };
    for (const KindCase& c : cases)
        RunCase(c);
    // The last case left the key disabled: its caption says so.
    EXPECT_TRUE(Caption(kEditedKey).contains(Keyboard()->Translate("close_text").GetData()))
        << Caption(kEditedKey).toStdString();
}

TEST_F(MainWndKeysTest, AnAssignmentSurvivesARestart) {
    ClickKey(kEditedKey);
    ChooseKind(keykind::kMedia);
    Choose("keyset_media_combo", 1);  // play / pause
    ClickPanel("key_butt_prosave");
    // ASSERT stops the test here, so Restart never runs after a failed write.
    ASSERT_EQ(TableCode(kEditedKey), (KeyCodeBytes{0x30, 0xCD, 0x00}));
    const QString caption = Caption(kEditedKey);
    EXPECT_TRUE(Keyboard()->KeyButton(kEditedKey)->IsRemapped());

    // Restart keeps the memory and the files, so everything checked next must have been read back
    // from them.
    Restart();
    // An ASSERT inside Restart returns only from Restart, hence this check.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(TableCode(kEditedKey), (KeyCodeBytes{0x30, 0xCD, 0x00}));
    EXPECT_EQ(Caption(kEditedKey), caption);
    const KeyCode stored = ProfileCode(kEditedKey);
    EXPECT_EQ((KeyCodeBytes{stored.type, stored.param1, stored.param2}),
              (KeyCodeBytes{0x30, 0xCD, 0x00}));
    // Reopening the key shows the panel filled from the loaded profile.
    ClickKey(kEditedKey);
    EXPECT_EQ(Panel()->SelectedKind(), keykind::kMedia);
    EXPECT_EQ(Combo("keyset_media_combo")->currentIndex(), 1);
}

TEST_F(MainWndKeysTest, AFailedKeyTableWriteKeepsTheEditsUnwritten) {
    const QString path = Keyboard()->GetProfilePath().GetData();
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The profile bytes are kept, so any write to disk can be found by a byte comparison.
    const QByteArray saved = before.readAll();
    before.close();
    const KeyCodeBytes original = TableCode(kEditedKey);

    ClickKey(kEditedKey);
    ChooseKind(keykind::kMedia);
    Choose("keyset_media_combo", 7);
    // Chunk 0 of the key table page write is made to answer with a failed status.
    firmware->FailChunk(cmd::kWriteKeyTablePage, 0, VirtualKeyboard::kStatusFailed);
    ClickPanel("key_butt_prosave");

    // The edits stay pending: all three buttons stay enabled, a notice shows, and neither the
    // profile on disk nor the key table changes.
    EXPECT_FALSE(window->KeyEditsWritten());
    for (const char* name : {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"})
        EXPECT_TRUE(PanelControl(name)->isEnabled()) << name;
    EXPECT_EQ(window->NoticeText(),
              CResourceManager::Instance().GetText(kNoticeKeyWriteFailed).GetData());
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), saved) << "the profile on disk is unchanged";
    EXPECT_EQ(TableCode(kEditedKey), original);

    // Once the keyboard takes it, the same button finishes the job.
    firmware->ClearFaults();
    ClickPanel("key_butt_prosave");
    EXPECT_TRUE(window->KeyEditsWritten());
    EXPECT_EQ(TableCode(kEditedKey), (KeyCodeBytes{0x30, 0xE2, 0x00}));
}

// A macro the library cannot give (its identifier names no file of ours) is not written, and
// neither is the key that would play it.
TEST_F(MainWndKeysTest, AKeyIsNotWrittenForAMacroTheLibraryCannotGive) {
    WriteMacros(3);
    const QString config = Keyboard()->UserFolder().GetData() + "macro.config";
    Json::Value library = LoadJsonFile(config);
    // A Guid with a path component names no file in the user folder, so the library cannot give
    // this macro.
    library["MacroInfo"][2]["Guid"] = "../elsewhere";
    ASSERT_TRUE(WriteJsonFile(library, config));
    Keyboard()->ReloadNameLists();
    Panel()->SetMacroNames(Keyboard()->MacroNames());
    const KeyCodeBytes original = TableCode(kEditedKey);

    ClickKey(kEditedKey);
    ChooseKind(keykind::kMacro);
    Choose("keyset_macro_combo", 2);
    // keysave is clicked directly here, so ClickPanel asserts that it is enabled.
    ClickPanel("key_butt_keysave");
    ClickPanel("key_butt_prosave");

    EXPECT_FALSE(window->KeyEditsWritten());
    EXPECT_TRUE(PanelControl("key_butt_prosave")->isEnabled());
    EXPECT_FALSE(window->NoticeText().isEmpty());
    EXPECT_EQ(TableCode(kEditedKey), original);
}

TEST_F(MainWndKeysTest, TheCaptureFieldTakesKeysOnlyWhileFocused) {
    ClickKey(kEditedKey);
    ChooseKind(keykind::kKeyboardKey);
    QLineEdit* field = Edit("keyset_keyboard_text_edit");
    // A second text field in the window; it shows that ordinary typing reaches other fields once
    // capture ends.
    auto* tryField = qobject_cast<QLineEdit*>(Find("repeat_input_richedit"));
    ASSERT_NE(tryField, nullptr);

    FocusCapture();
    QTest::keyClicks(field, "a");
    // The field shows the text of keyboard_key_A in the current language, not the typed letter.
    EXPECT_EQ(field->text(), CResourceManager::Instance().GetText("keyboard_key_A").GetData());
    EXPECT_EQ(Panel()->Entry().current.code, (KeyCode{0x20, 0x00, 0x04}));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(field->hasFocus()) << "Tab is a key to capture, not a focus move";
    QTest::keyClick(field, Qt::Key_CapsLock);  // passes through and is captured
    EXPECT_EQ(Panel()->Entry().current.code, (KeyCode{0x20, 0x00, 0x39}));

    LeaveCapture();
    // Leaving the field removes the key hook, so the next field gets typing as usual.
    EXPECT_FALSE(CDeviceHook::KeyHookInstalled());
    tryField->setFocus();
    QTest::keyClicks(tryField, "a");
    EXPECT_EQ(tryField->text(), QStringLiteral("a"));
}

TEST_F(MainWndKeysTest, ARefusedCaptureIsReported) {
    ClickKey(kEditedKey);
    ChooseKind(keykind::kKeyboardKey);
    // The refusal is set before focusing, so installing the hook fails; TearDown clears it.
    CDeviceHook::RefuseInstallForTesting(true);
    FocusCapture();
    EXPECT_FALSE(CDeviceHook::KeyHookInstalled());
    EXPECT_EQ(window->NoticeText(),
              CResourceManager::Instance().GetText(kNoticeKeyCaptureFailed).GetData());
    // The device selector, if the layout has one, must not be left disabled by the failed capture.
    EXPECT_TRUE(Find("device_select_layout") == nullptr ||
                Find("device_select_layout")->isEnabled());
}

TEST_F(MainWndKeysTest, OptionsReachTheKeyboardAndSurviveARestart) {
    // Each call takes a new memory snapshot and reads the given byte of record 0.
    auto record = [&](size_t byte) { return memory->Snapshot().Record(0)[byte]; };
    auto click = [&](const char* name) {
        auto* option = qobject_cast<QAbstractButton*>(KeyboardControl(name));
        ASSERT_NE(option, nullptr) << name;
        option->click();
    };
    // The option controls live on the system tab, which is selected by the same kind of routed
    // notification.
    window->Router().Route("selectchanged", "system_Op_tab");
    click("polling_rate_option_2");
    EXPECT_EQ(record(light_record::kPollingRate), 2);
    struct Flag {
        const char* option;
        size_t byte;
    };
    // Each flag is clicked twice, which writes 1 and then 0 to its byte.
    for (const Flag& f : {Flag{"winlockflag_option", light_record::kWinFlag},
                          Flag{"wflag_option", light_record::kWFlag},
                          Flag{"6flag_option", light_record::kKey6Flag}}) {
        click(f.option);
        EXPECT_EQ(record(f.byte), 1) << f.option;
        click(f.option);
        EXPECT_EQ(record(f.byte), 0) << f.option;
    }
    // Win lock is switched on again, so the restart below finds one flag on and the others off.
    click("winlockflag_option");
    click("repeat_delay_check_2");
    // Choosing repeat delay option 2 makes the label end in 750ms.
    EXPECT_TRUE(
        ui::GetText(KeyboardControl("repeat_delay_time_label1")).GetData().endsWith("750ms"));

    // After the restart, the options come back selected from stored state, and the Win flag byte
    // is still 1.
    Restart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(ui::IsSelected(KeyboardControl("polling_rate_option_2")));
    EXPECT_TRUE(ui::IsSelected(KeyboardControl("winlockflag_option")));
    EXPECT_FALSE(ui::IsSelected(KeyboardControl("wflag_option")));
    EXPECT_TRUE(ui::IsSelected(KeyboardControl("repeat_delay_check_2")));
    EXPECT_EQ(record(light_record::kWinFlag), 1);
}

}  // namespace
}  // namespace ravo
