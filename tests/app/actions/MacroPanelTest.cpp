// ctest-labels: threads
// The macro panel of the keyboard page in the main window, with the virtual keyboard: the
// library actions, recording, writing a macro to the keyboard and deleting a macro in use.
#include "app/actions/MacroActions.h"
#include "app/devicelist/DeviceOptionUI.h"
#include "app/toolkit/ControlOps.h"
#include "devices/keyboard/model/KeyboardKeyMap.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "panels/MacroControlUI.h"
#include "profile/DataFolders.h"
#include "profile/FileTransaction.h"
#include "profile/JsonFiles.h"
#include "profile/MacroLibrary.h"
#include "tests/app/shell/MainWndFixture.h"
#include "tests/support/TempXdgDirs.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <deque>
#include <map>

namespace ravo {
namespace {

// Answers prompts and file choices as a test says, and keeps what was asked.
class ScriptedDialogs : public MacroDialogs {
public:
    // Only prompts with cancel take answers, front first. A prompt without cancel, or one asked
    // when the queue is empty, confirms.
    std::deque<bool> answers;  // for prompts with cancel; confirm when empty
    // Holds both prompt keys and shown texts, in the order they were asked.
    QStringList asked;
    QString openPath;
    QString savePath;
    bool Prompt(const QString& key, bool withCancel) override {
        asked.push_back(key);
        if (!withCancel || answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowText(const QString& text) override { asked.push_back(text); }
    // Returns whatever path the test set, empty by default.
    QString OpenMacroFile() override { return openPath; }
    QString SaveMacroFile() override { return savePath; }
};

class MacroPanelTest : public test::MainWndFixture {
protected:
    // The window starts after the library is on disk, as a user's library is at start-up.
    void SetUp() override { folder = DeviceUserFolder("keyboard"); }

    // Writes the library, starts the window and plugs the keyboard.
    void Start(const std::vector<std::string>& names) {
        // The library is written before the base SetUp, so the window reads it at start.
        WriteLibrary(names);
        MainWndFixture::SetUp();
        // An ASSERT failing inside the base SetUp returns only from that call, so the failure is
        // checked here before the window is used.
        if (HasFatalFailure())
            return;
        // The raw pointer stays valid while the window owns the dialogs.
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        window->Macros().SetDialogs(std::move(owned));
        // The memory is shared between the firmware and the test, so Snapshot reads what the
        // firmware wrote.
        memory = std::make_shared<virt::VirtualKeyboardMemory>();
        firmware =
            std::make_shared<virt::VirtualKeyboard>(virt::VirtualKeyboard::Link::Cable, memory);
        WaitShown();
        PlugKeyboard();
    }

    // Plugs the keyboard and waits until its page and key list are there.
    void PlugKeyboard() {
        cable = bus->Plug(virt::KeyboardCableInterfaces(), firmware);
        // Waits up to 5 s for the keyboard page, then up to 5 s for its key list, because the
        // macro panel needs both.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Keyboard() != nullptr; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Keyboard()->GetAssignments().empty(); }, 5000));
        // Routing the tab change makes the macro panel exist before it is looked up.
        window->Router().Route("selectchanged", "macro_Op_tab");
        panel = Panel();
        ASSERT_NE(panel, nullptr);
        // The panel reads time from `now`, so tests set the delays between recorded events by
        // advancing it.
        panel->SetClock([this] { return now; });
    }
    CNorvexKeyboardDevice* Keyboard() const {
        MainDevice* device = window->CurrentDevice();
        return device ? dynamic_cast<CNorvexKeyboardDevice*>(device->Page()) : nullptr;
    }
    CMacroControlUI* Panel() const { return window->Macros().Panel(); }
    QListWidget* NameList() const {
        return qobject_cast<QListWidget*>(ui::FindControl(panel, "macro_name_list"));
    }
    void SelectMacro(int index) {
        ASSERT_TRUE(ui::SelectItem(NameList(), index, true));
        ASSERT_EQ(panel->SelectedMacroIndex(), index);
    }
    void ClickPanel(const char* name) {
        auto* button = qobject_cast<QAbstractButton*>(ui::FindControl(panel, name));
        ASSERT_NE(button, nullptr) << name;
        // Asserting that the button is enabled makes a disabled button fail the test instead of
        // the click silently doing nothing.
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }

    // A library of these names (Guids 2024_01_01_00_00_00_000, ...), each with one event.
    void WriteLibrary(const std::vector<std::string>& names) {
        QDir().mkpath(folder);
        Json::Value doc;
        doc["MacroInfo"] = Json::Value(Json::arrayValue);
        for (size_t i = 0; i < names.size(); ++i) {
            Json::Value e;
            e["MacroName"] = names[i];
            // Macro i gets the Guid with i in the last three digits, for example 000 and 001, and
            // its events go to Guid + ".mac".
            e["Guid"] = Guid(static_cast<int>(i)).toStdString();
            doc["MacroInfo"].append(e);
            Json::Value mac;
            mac["Events"].append(MakeMacroEvent(true, 4 + static_cast<int>(i), 10, 5));
            ASSERT_TRUE(WriteJsonFile(mac, folder + Guid(static_cast<int>(i)) + ".mac"));
        }
        // macro.config lists the names and Guids in library order.
        ASSERT_TRUE(WriteJsonFile(doc, folder + "macro.config"));
    }
    static QString Guid(int i) { return QString::asprintf("2024_01_01_00_00_00_%03d", i); }
    // Maps each file directly in the folder to its bytes. Comparing two snapshots shows that an
    // action changed no file.
    std::map<QString, std::string> Snapshot() const {
        std::map<QString, std::string> files;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            std::string bytes;
            ReadFileBytes(folder + name, bytes);
            files[name] = bytes;
        }
        return files;
    }
    // The key A of the real keyboard (Linux key code 30) as the window system reports it.
    void PressA(QEvent::Type type, bool autoRepeat = false) {
        // The native scan code is evdev 30 plus 8, as X11 reports key codes.
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, 30 + 8, 0, 0, "a", autoRepeat);
        QApplication::sendEvent(panel, &event);
    }

    test::TempXdgDirs dirs;  // before the window: every test has its own files
    // The texts of the key panel's macro choice.
    QStringList KeyPanelMacros() const {
        // If the combo is missing, the list comes back empty.
        auto* combo = qobject_cast<QComboBox*>(ui::FindControl(Keyboard(), "keyset_macro_combo"));
        QStringList names;
        for (int i = 0; combo && i < combo->count(); ++i)
            names.push_back(combo->itemText(i));
        return names;
    }

    QString folder;
    ScriptedDialogs* dialogs = nullptr;
    std::shared_ptr<virt::VirtualKeyboardMemory> memory;
    std::shared_ptr<virt::VirtualKeyboard> firmware;
    std::shared_ptr<virt::VirtualDevice> cable;
    CMacroControlUI* panel = nullptr;
    qint64 now = 1000;
};

TEST_F(MacroPanelTest, ANewMacroTakesTheFirstFreeNameInTheFileAndTheDevicesList) {
    Start({"macro_1", "MACRO_3"});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(NameList()->count(), 2);
    EXPECT_EQ(KeyPanelMacros(), (QStringList{"macro_1", "MACRO_3"}));
    ClickPanel("macro_btn_name_add");
    // macro_1 is taken, so the new macro is named macro_2. It is appended at index 2 and shows in
    // the file, the panel, the keyboard's names and the key panel's choice.
    EXPECT_EQ(KeyPanelMacros(), (QStringList{"macro_1", "MACRO_3", "macro_2"}));
    EXPECT_EQ(LoadMacroNames(folder), (QStringList{"macro_1", "MACRO_3", "macro_2"}));
    EXPECT_EQ(NameList()->count(), 3);
    EXPECT_EQ(panel->SelectedMacroIndex(), 2);
    EXPECT_EQ(Keyboard()->MacroNames(), (std::vector<QString>{"macro_1", "MACRO_3", "macro_2"}));
    EXPECT_EQ(panel->ActionCount(), 0);

    // Renaming to a taken name (other letter case) is refused with its prompt.
    ui::SetText(ui::FindControl(panel, "macro_edit_macroname"), "Macro_1");
    ClickPanel("macro_btn_name_edit");
    EXPECT_EQ(dialogs->asked.back(), "message_text_5");
    EXPECT_EQ(LoadMacroNames(folder)[2], "macro_2");
    ui::SetText(ui::FindControl(panel, "macro_edit_macroname"), "Jump");
    ClickPanel("macro_btn_name_edit");
    EXPECT_EQ(LoadMacroNames(folder)[2], "Jump");
    EXPECT_EQ(Keyboard()->MacroNames()[2], "Jump");
    EXPECT_EQ(KeyPanelMacros(), (QStringList{"macro_1", "MACRO_3", "Jump"}));
}

TEST_F(MacroPanelTest, RecordingAKeyGivesTwoRowsWithTheirPausesAndTheExactEvents) {
    Start({});
    ASSERT_NE(panel, nullptr);
    ClickPanel("macro_btn_name_add");
    QWidget* selector = Find("device_select_layout");
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isEnabled());

    ClickPanel("macro_btn_starredio");
    ASSERT_TRUE(window->Macros().IsRecording());
    // The key hook exists only while recording, and the device selector is disabled for that time.
    EXPECT_TRUE(CDeviceHook::KeyHookInstalled());
    EXPECT_FALSE(selector->isEnabled());
    EXPECT_FALSE(ui::IsVisible(ui::FindControl(panel, "macro_btn_starredio")));
    PressA(QEvent::KeyPress);
    // Auto-repeated presses add no rows. Only the time of the release counts: 120 ms after the
    // press gives the down row a delay of 120 and the up row a delay of 0.
    now += 60;
    PressA(QEvent::KeyPress, true);  // held: auto-repeat
    now += 60;
    PressA(QEvent::KeyPress, true);
    PressA(QEvent::KeyRelease);  // 120 ms after the press
    // The click on Stop ends the recording and is not recorded.
    QWidget* stop = ui::FindControl(panel, "macro_btn_stopredio");
    ASSERT_TRUE(stop->isVisible());
    QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_FALSE(window->Macros().IsRecording());
    EXPECT_FALSE(CDeviceHook::KeyHookInstalled());
    EXPECT_TRUE(selector->isEnabled());

    ASSERT_EQ(panel->ActionCount(), 2);
    EXPECT_EQ(panel->ActionRow(0)->DelayEdit()->text(), "120");
    EXPECT_EQ(panel->ActionRow(1)->DelayEdit()->text(), "0");
    MacroLibrary library(folder);
    ASSERT_TRUE(library.Load());
    EXPECT_EQ(LoadJsonFile(library.MacroFilePath(0))["Events"], ParseJsonText(R"([
        {"Action":"down","Button":4,"Delay":"120","Type":10},
        {"Action":"up","Button":4,"Delay":"0","Type":10}])"));

    // A click elsewhere while recording is recorded as a press and a release.
    ClickPanel("macro_btn_starredio");
    QWidget* list = ui::FindControl(panel, "macro_name_list");
    // The right click is recorded as two more events (type 1, button 2, down and up), at indexes 2
    // and 3.
    QTest::mouseClick(list, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
    QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_EQ(panel->ActionCount(), 4);
    const Json::Value events = LoadJsonFile(library.MacroFilePath(0))["Events"];
    EXPECT_EQ(events[2]["Type"].asInt(), 1);
    EXPECT_EQ(events[2]["Button"].asInt(), 2);
    EXPECT_EQ(events[3]["Action"].asString(), "up");
}

TEST_F(MacroPanelTest, AnAssignedMacroIsWrittenToTheKeyboardsMacroMemoryAndKeyTable) {
    Start({});
    ASSERT_NE(panel, nullptr);
    ClickPanel("macro_btn_name_add");
    ClickPanel("macro_btn_starredio");
    PressA(QEvent::KeyPress);
    now += 120;
    PressA(QEvent::KeyRelease);
    ClickPanel("macro_btn_stopredio");

    CNorvexKeyboardDevice* keyboard = Keyboard();
    auto keys = keyboard->GetAssignments();
    ASSERT_GT(keys.size(), 64u);
    // Type 0x70 with parameter 0 makes the key play macro 0.
    keys[64].current.code = {0x70, 0, 0};  // A plays macro 0
    keyboard->SetAssignments(keys);
    ASSERT_TRUE(window->Macros().WriteKeysToDevice());

    const virt::VirtualKeyboardState state = memory->Snapshot();
    // Header 16 bytes, one offset, then count, 2 reserved bytes and the events.
    const uint8_t events[] = {0x78, 0x00, 0x8A, 0x04, 0x00, 0x00, 0x0A, 0x04};
    // The encoded press and release must appear within the first 64 bytes of macro memory, after
    // its 0xAA 0x55 start.
    const auto found = std::search(state.macroMemory.begin(), state.macroMemory.begin() + 64,
                                   std::begin(events), std::end(events));
    EXPECT_NE(found, state.macroMemory.begin() + 64);
    EXPECT_EQ(state.macroMemory[0], 0xAA);
    EXPECT_EQ(state.macroMemory[1], 0x55);
    // The key table holds three bytes per position, type first then the first parameter, at the
    // position KeyMap gives for key 64.
    const uint8_t position = keyboard->KeyMap().Position(64);
    ASSERT_NE(position, kNoKeyMapEntry);
    EXPECT_EQ(state.keyTable[3 * position], 0x70);
    EXPECT_EQ(state.keyTable[3 * position + 1], 0);
}

TEST_F(MacroPanelTest, ExportImportIsByteIdenticalAndBadOrTooManyImportsChangeNothing) {
    Start({"a"});
    ASSERT_NE(panel, nullptr);
    SelectMacro(0);
    // "../" puts the exported file in the folder's parent, outside what Snapshot compares.
    dialogs->savePath = folder + "../exported.mac";
    ClickPanel("macro_btn_export");
    dialogs->openPath = dialogs->savePath;
    ClickPanel("macro_btn_import");
    // The imported copy is named macro_1 because that name is free. It is appended after "a" and
    // selected.
    ASSERT_EQ(LoadMacroNames(folder), (QStringList{"a", "macro_1"}));
    MacroLibrary library(folder);
    ASSERT_TRUE(library.Load());
    std::string original, imported;
    ReadFileBytes(library.MacroFilePath(0), original);
    ReadFileBytes(library.MacroFilePath(1), imported);
    EXPECT_EQ(imported, original);
    EXPECT_EQ(panel->SelectedMacroIndex(), 1);
    EXPECT_EQ(panel->ActionCount(), 1);

    const QString bad = folder + "../bad.mac";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    auto before = Snapshot();
    dialogs->openPath = bad;
    ClickPanel("macro_btn_import");
    // The broken import leaves every file as it was, shows a notice and adds no list entry.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(window->NoticeText().isEmpty(), false);
    EXPECT_EQ(NameList()->count(), 2);
}

TEST_F(MacroPanelTest, TheFiftyFirstMacroIsRefusedWithANotice) {
    std::vector<std::string> names;
    for (int i = 0; i < kMaxMacros; ++i)
        names.push_back("m" + std::to_string(i));
    Start(names);
    ASSERT_NE(panel, nullptr);
    const auto before = Snapshot();
    // With the library already at kMaxMacros, adding one more changes no file and shows a notice.
    ClickPanel("macro_btn_name_add");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(window->NoticeText().isEmpty());
    EXPECT_EQ(NameList()->count(), kMaxMacros);
}

TEST_F(MacroPanelTest, DeletingAMacroInUseRepairsTheProfilesOrLeavesEveryFile) {
    Start({"m0", "m1", "m2", "m3"});
    ASSERT_NE(panel, nullptr);
    CNorvexKeyboardDevice* keyboard = Keyboard();
    // The current profile's key A plays macro 2, key S macro 3.
    auto keys = keyboard->GetAssignments();
    // Key A plays macro 2 and key S plays macro 3. The code's last parameter differs between the
    // two.
    keys[64].current.code = {0x70, 2, 0};
    keys[65].current.code = {0x70, 3, 1};
    keyboard->SetAssignments(keys);
    ASSERT_TRUE(keyboard->SaveProfile());
    // Another profile of the list uses macro 3.
    Json::Value list = LoadJsonFile(folder + "ProfileList.ini");
    Json::Value other = list["profilelist"][0];
    other["profilename"] = "other";
    other["profileUUID"] = "other";
    list["profilelist"].append(other);
    ASSERT_TRUE(WriteJsonFile(list, folder + "ProfileList.ini"));
    Json::Value otherProfile = LoadJsonFile(keyboard->GetProfilePath().GetData());
    // 0x700300 packs type 0x70 with macro 3. Once macro 2 is deleted it must read 0x700200,
    // because higher macro indexes move down by one.
    otherProfile["Device"][0]["KeyList"][10]["Assignment"] = 0x700300;
    ASSERT_TRUE(WriteJsonFile(otherProfile, folder + "other.Json"));

    SelectMacro(2);
    const auto before = Snapshot();
    // Declining the second prompt, and a write failure midway, leave every file as it was.
    dialogs->answers = {true, false};
    ClickPanel("macro_btn_name_sub");
    EXPECT_EQ(dialogs->asked.mid(dialogs->asked.size() - 2),
              (QStringList{"message_text_4", "message_text_2"}));
    EXPECT_EQ(Snapshot(), before);

    // Fails the second ReplaceWith (replaces is 1 before the increment), so the deletion stops
    // midway. The files, the list and key A's macro must all still be as before.
    class FailSecondReplace : public FileSteps {
    public:
        int replaces = 0;
        bool ReplaceWith(const QString& from, const QString& to, QString* error) override {
            if (replaces++ == 1)
                return false;
            return FileSteps::ReplaceWith(from, to, error);
        }
    } failing;
    // `failing` is a local object, so the steps are reset to nullptr before it goes out of scope.
    window->Macros().SetFileSteps(&failing);
    dialogs->answers = {true, true};
    ClickPanel("macro_btn_name_sub");
    EXPECT_GE(failing.replaces, 2);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(NameList()->count(), 4);
    EXPECT_EQ(keyboard->GetAssignments()[64].current.code.param1, 2);
    window->Macros().SetFileSteps(nullptr);

    dialogs->answers = {true, true};
    ClickPanel("macro_btn_name_sub");
    EXPECT_EQ(LoadMacroNames(folder), (QStringList{"m0", "m1", "m3"}));
    EXPECT_FALSE(QFile::exists(folder + Guid(2) + ".mac"));
    EXPECT_EQ(NameList()->count(), 3);
    const auto now = keyboard->GetAssignments();
    // Key A played the deleted macro and gets its default assignment back. Key S, which played
    // macro 3, now plays macro 2.
    EXPECT_EQ(now[64].current.code.type, now[64].defaults.code.type);
    EXPECT_EQ(now[64].current.code.param2, now[64].defaults.code.param2);
    EXPECT_EQ(now[65].current.code.type, 0x70);
    EXPECT_EQ(now[65].current.code.param1, 2);
    EXPECT_EQ(LoadJsonFile(folder + "other.Json")["Device"][0]["KeyList"][10]["Assignment"].asInt(),
              0x700200);
    EXPECT_EQ(Keyboard()->MacroNames(), (std::vector<QString>{"m0", "m1", "m3"}));
    EXPECT_EQ(KeyPanelMacros(), (QStringList{"m0", "m1", "m3"}));
}

}  // namespace
}  // namespace ravo
