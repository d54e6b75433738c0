// The profile panel of the keyboard page driven by its controls: first start, add and copy
// names, rename refused, export and import through the file dialogs, switching that puts the
// chosen profile on the virtual keyboard, delete with its question, damaged lists at start,
// reset and restore with their question, and the about window.
#include "app/actions/ProfileActions.h"
#include "app/devicelist/DeviceOptionUI.h"
#include "app/toolkit/ControlOps.h"
#include "app/windows/AboutWnd.h"
#include "devices/keyboard/model/MacroImage.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "panels/DeviceProfileUI.h"
#include "panels/FileDialogs.h"
#include "panels/MsgWnd.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "profile/ProfileList.h"
#include "tests/app/shell/MainWndFixture.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>

#include <QTemporaryDir>
#include <cstdio>

#include <map>

namespace ravo {
namespace {

using virt::VirtualKeyboard;

// Dialogs answered by the test: the next path, or cancel when empty.
class AnsweredDialogs : public IFileDialogs {
public:
    // Open and save both go through Answer, so one queued path serves whichever dialog the panel
    // opens.
    bool OpenFileDialog(QWidget*, FileKind kind, QString* path) override {
        return Answer(kind, path);
    }
    bool SaveFileDialog(QWidget*, FileKind kind, QString* path) override {
        return Answer(kind, path);
    }
    QString next;
    int asked = 0;

private:
    // Each call counts in asked and must be for a profile file. An empty next cancels and leaves
    // *path untouched. Otherwise next is handed out and stays queued, so repeated clicks get the
    // same path.
    bool Answer(FileKind kind, QString* path) {
        ++asked;
        EXPECT_EQ(kind, FileKind::Profile);
        if (next.isEmpty())
            return false;
        *path = next;
        return true;
    }
};

// Each test starts with the keyboard's user folder removed and the test's dialogs and prompt
// observer installed. The observer records each prompt's text and clicks the button named by
// answer. The keyboard is created but only plugged when a test calls Plug.
class ProfilePanelTest : public test::MainWndFixture {
protected:
    void SetUp() override {
        // The folder is removed so no profile survives from an earlier test, and its path is
        // fetched again afterwards.
        folder = DeviceUserFolder("keyboard");
        ASSERT_TRUE(QDir(folder).removeRecursively());
        folder = DeviceUserFolder("keyboard");
        // Both hooks are installed before the base SetUp builds the window, so anything asked at
        // start already reaches them.
        SetFileDialogs(&dialogs);
        SetPromptObserver([this](CMsgWnd& prompt) {
            prompts.push_back(prompt.MessageText().GetData());
            // answer is read when the prompt appears, so a test switches between declining and
            // confirming by changing it just before the click. A failed ASSERT here only leaves
            // the lambda.
            auto* button = qobject_cast<QAbstractButton*>(prompt.FindControl(answer));
            ASSERT_NE(button, nullptr);
            button->click();
        });
        MainWndFixture::SetUp();
        // Stops here when the window could not be built, instead of creating a keyboard with
        // nothing to show it.
        if (HasFatalFailure())
            return;
        // The memory is shared with the firmware, so the tests can read what was written to the
        // keyboard through memory->Snapshot().
        memory = std::make_shared<virt::VirtualKeyboardMemory>();
        firmware = std::make_shared<VirtualKeyboard>(VirtualKeyboard::Link::Cable, memory);
        WaitShown();
    }
    // Teardown runs in the reverse order of SetUp: the window goes first, and only then are its
    // hooks removed.
    void TearDown() override {
        MainWndFixture::TearDown();
        SetPromptObserver({});
        SetFileDialogs(nullptr);
    }

    // Plugs the keyboard and waits for its page and its first contact.
    void Plug() {
        // The cable is kept so a restart can unplug it before the window is rebuilt.
        cable = bus->Plug(virt::KeyboardCableInterfaces(), firmware);
        // The page appears first. A non-empty assignment list is the sign of the first contact
        // with the firmware, and each wait allows 5 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Keyboard() != nullptr; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Keyboard()->GetAssignments().empty(); }, 5000));
        ASSERT_NE(Panel(), nullptr);
    }
    // Null while no device is current or the current page is not a Norvex keyboard page, so Panel
    // can be probed before plugging.
    CNorvexKeyboardDevice* Keyboard() const {
        MainDevice* device = window->CurrentDevice();
        return device ? dynamic_cast<CNorvexKeyboardDevice*>(device->Page()) : nullptr;
    }
    CDeviceProfileUI* Panel() const {
        return Keyboard() ? ui::FindControlAs<CDeviceProfileUI>(Keyboard(), "DeviceProfileItem")
                          : nullptr;
    }
    QComboBox* Combo() const {
        return ui::FindControlAs<QComboBox>(Keyboard(), "device_profile_combo");
    }
    // The combo's texts in display order, which the tests compare with whole lists.
    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < Combo()->count(); ++i)
            items << Combo()->itemText(i);
        return items;
    }
    void ClickOnPage(const char* name) {
        auto* button = ui::FindControlAs<QAbstractButton>(Keyboard(), name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // Reads the list file straight from disk, independent of the panel. A failed Load marks the
    // test but the list is still returned.
    ProfileList StoredList() const {
        ProfileList list(folder, DefaultProfilePathFor("keyboard"));
        EXPECT_TRUE(list.Load());
        return list;
    }
    // Every file, hidden ones included, mapped to its bytes. Comparing two snapshots catches any
    // file that was created, removed or changed.
    std::map<QString, QByteArray> Files() const {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            QFile f(folder + name);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            files[name] = f.readAll();
        }
        return files;
    }
    // Refused names show a prompt instead of saving, which the observer records.
    void Rename(const QString& name) {
        ui::FindControlAs<QLineEdit>(Keyboard(), "device_profile_name_edit")->setText(name);
        ClickOnPage("device_profile_edit_save_btn");
    }

    // The folder path is joined with file names by plain +, so it is used as returned by
    // DeviceUserFolder.
    QString folder;
    AnsweredDialogs dialogs;
    std::vector<QString> prompts;
    // Confirm by default. Tests that decline set cancel_btn and set it back.
    const char* answer = "confirm_btn";
    std::shared_ptr<virt::VirtualKeyboardMemory> memory;
    std::shared_ptr<VirtualKeyboard> firmware;
    std::shared_ptr<virt::VirtualDevice> cable;
};

TEST_F(ProfilePanelTest, FirstStartAddAndCopyNames) {
    Plug();
    // On a first start one profile named profile_1 is created, stored in the list and loaded on
    // the keyboard.
    EXPECT_EQ(Items(), QStringList{"profile_1"});
    const ProfileList first = StoredList();
    ASSERT_EQ(first.Count(), 1);
    EXPECT_EQ(Keyboard()->GetProfilePath().GetData(), first.FilePath(0));
    EXPECT_EQ(LoadJsonFile(first.FilePath(0))["profilename"].asString(), "profile_1");

    // With profile_1 and PROFILE_3, add gives profile_2; the shown profile stays.
    ClickOnPage("device_add_btn");
    ui::SelectItem(Combo(), 1, false);
    Rename("PROFILE_3");
    ui::SelectItem(Combo(), 0, false);
    ClickOnPage("device_add_btn");
    EXPECT_EQ(Items(), (QStringList{"profile_1", "PROFILE_3", "profile_2"}));
    EXPECT_EQ(Combo()->currentIndex(), 0);

    // Copying Work when "Work copy" exists gives "Work copy copy".
    Rename("Work");
    ClickOnPage("device_copy_btn");
    ClickOnPage("device_copy_btn");
    // Copies are appended after every existing entry, not beside their source.
    EXPECT_EQ(Items(),
              (QStringList{"Work", "PROFILE_3", "profile_2", "Work copy", "Work copy copy"}));
    // Adding, copying and an accepted rename never ask a question.
    EXPECT_TRUE(prompts.empty());
}

TEST_F(ProfilePanelTest, RenamesThatAreRefusedChangeNothing) {
    Plug();
    ClickOnPage("device_add_btn");
    ui::SelectItem(Combo(), 1, false);
    Rename("Game");
    ui::SelectItem(Combo(), 0, false);
    // Both names now exist: Work at index 0, which is shown, and Game at index 1.
    Rename("Work");
    struct {
        QString name;
        QString prompt;
    } cases[] = {
        {"   ", "The name cannot be empty."},
        {"GAME", "That name is already in use. Please choose another one."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto before = Files();
        prompts.clear();
        // The language is loaded before each rename, so the prompt texts match the English strings
        // in cases.
        CResourceManager::Instance().LoadLanguage("lan_en.xml");
        Rename(c.name);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0], c.prompt);
        // A refusal writes nothing: the files match byte for byte, and the edit goes back to the
        // stored name.
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(Items(), (QStringList{"Work", "Game"}));
        EXPECT_EQ(Panel()->ProfileNameEditText().GetData(), QString("Work"));
    }
}

TEST_F(ProfilePanelTest, ExportThenImportAndRefusedImports) {
    Plug();
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // Export to a new file, then import it twice.
    dialogs.next = outside.path() + "/Game";  // the dialog adds the extension
    // The test adds the extension itself, so the queued path already ends in .json.
    dialogs.next = WithExtension(dialogs.next, FileKind::Profile);
    ClickOnPage("device_export_btn");
    ASSERT_TRUE(QFile::exists(outside.path() + "/Game.json"));
    // Importing the same file twice gives Game and then Game(1). Each import adds one file to the
    // folder.
    const auto filesBefore = Files().size();
    ClickOnPage("device_import_btn");
    ClickOnPage("device_import_btn");
    EXPECT_EQ(Items(), (QStringList{"profile_1", "Game", "Game(1)"}));
    EXPECT_EQ(Files().size(), filesBefore + 2);
    EXPECT_TRUE(prompts.empty());

    // Not JSON, or no "profileUUID": nothing changes and the prompt says why.
    CResourceManager::Instance().LoadLanguage("lan_en.xml");
    struct {
        const char* file;
        QByteArray bytes;
        const char* key;
    } cases[] = {
        {"/text.json", "not json at all", "message_text_profile_not_json"},
        {"/noid.json", R"({"profilename": "x", "Device": []})", "message_text_profile_not_profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile f(outside.path() + c.file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        dialogs.next = outside.path() + c.file;
        prompts.clear();
        const auto before = Files();
        ClickOnPage("device_import_btn");
        EXPECT_EQ(Files(), before);
        // The list keeps the three profiles from the imports above.
        EXPECT_EQ(Items().size(), 3);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0], CResourceManager::Instance().GetText(c.key).GetData());
    }
    // A cancelled dialog does nothing.
    dialogs.next.clear();
    const auto before = Files();
    ClickOnPage("device_import_btn");
    ClickOnPage("device_export_btn");
    EXPECT_EQ(Files(), before);
}

TEST_F(ProfilePanelTest, ChoosingAProfilePutsItOnTheKeyboard) {
    Plug();
    CNorvexKeyboardDevice* keyboard = Keyboard();
    // A macro library of one macro of 3 events.
    Json::Value config;
    // macro.config names the library's one macro by its Guid, and the macro's events live in a
    // file named after that Guid.
    config["MacroInfo"][0]["MacroName"] = "m";
    config["MacroInfo"][0]["Guid"] = "2026_01_02_03_04_05_006";
    ASSERT_TRUE(WriteJsonFile(config, folder + "macro.config"));
    Json::Value mac;
    for (int e = 0; e < 3; ++e) {
        // The three events alternate down, up, down.
        mac["Events"][e]["Action"] = e % 2 == 0 ? "down" : "up";
        mac["Events"][e]["Type"] = 10;
        mac["Events"][e]["Button"] = 4;
        mac["Events"][e]["Delay"] = "20";
    }
    ASSERT_TRUE(WriteJsonFile(mac, folder + "2026_01_02_03_04_05_006.mac"));

    ClickOnPage("device_add_btn");
    // The second profile: red 0x42 in one colour, Esc plays the macro, Tab types B.
    const QString second = StoredList().FilePath(1);
    Json::Value profile = LoadJsonFile(second);
    Json::Value& device = profile["Device"][0];
    device["LightInfo"]["Mode"] = 6;
    device["LightInfo"]["Red"] = 0x42;
    device["LightInfo"]["Green"] = 0x10;
    device["LightInfo"]["Blue"] = 0x01;
    ASSERT_TRUE(WriteJsonFile(profile, second));
    // The second profile is loaded, its keys are changed and saved to its file. The first is then
    // loaded again, so the switch below has to bring everything back from disk.
    keyboard->SetProfileName(StoredList().Entries()[1].id);
    keyboard->ReloadProfile();
    auto keys = keyboard->GetAssignments();
    keys[0].current.code = {0x70, 0, 0};
    keys[21].current.code = {0x20, 0, 0x05};
    keyboard->SetAssignments(keys);
    ASSERT_TRUE(keyboard->SaveProfile());
    keyboard->SetProfileName(StoredList().Entries()[0].id);
    keyboard->ReloadProfile();

    QElapsedTimer clock;
    clock.start();
    // The selection starts the switch that the wait below measures.
    ui::SelectItem(Combo(), 1, true);
    // Each key takes three bytes in the key table at three times its position. The tab check reads
    // the first byte and the one two further on.
    const size_t esc = 3 * static_cast<size_t>(keyboard->KeyPositionMap().at(0));
    const size_t tab = 3 * static_cast<size_t>(keyboard->KeyPositionMap().at(21));
    // The size the macro image has for a single macro of 3 events, which the third macro byte must
    // hold.
    const size_t imageSize = MacroImageSize({3});
    // Checks the red of the active light record, both keys, and the first three macro bytes: two
    // fixed bytes and then the image size.
    auto applied = [&] {
        auto state = memory->Snapshot();
        const uint8_t* record = state.Record(state.ActiveRecord());
        return record[light_record::kRed] == 0x42 && state.keyTable[esc] == 0x70 &&
               state.keyTable[tab] == 0x20 && state.keyTable[tab + 2] == 0x05 &&
               state.macroMemory[0] == 0xAA && state.macroMemory[1] == 0x55 &&
               state.macroMemory[2] == imageSize;
    };
    // gtest builds the streamed text only when the wait fails, here from a fresh snapshot showing
    // each checked byte.
    ASSERT_TRUE(QTest::qWaitFor(applied, 5000)) << [&] {
        auto state = memory->Snapshot();
        const uint8_t* record = state.Record(state.ActiveRecord());
        char text[160];
        std::snprintf(
            text, sizeof text,
            "red %02x, Esc %02x, Tab %02x %02x %02x, macro memory %02x %02x %02x (want %02zx)",
            record[light_record::kRed], state.keyTable[esc], state.keyTable[tab],
            state.keyTable[tab + 1], state.keyTable[tab + 2], state.macroMemory[0],
            state.macroMemory[1], state.macroMemory[2], imageSize);
        return std::string(text);
    }();
    // The switch waits 400 ms for the choice to settle, then writes at once.
    RecordProperty("switch_ms", static_cast<int>(clock.elapsed()));
    EXPECT_GE(clock.elapsed(), 400);
    // After the switch the keyboard uses the second file, the stored selection points at it, and
    // the name edit shows its name.
    EXPECT_EQ(keyboard->GetProfilePath().GetData(), StoredList().FilePath(1));
    EXPECT_EQ(StoredList().Selected(), 1);
    EXPECT_EQ(Panel()->ProfileNameEditText().GetData(), QString("profile_2"));
}

TEST_F(ProfilePanelTest, DeleteAsksThenSelectsAndAppliesTheNeighbour) {
    Plug();
    ClickOnPage("device_add_btn");
    ClickOnPage("device_add_btn");
    // The middle profile is selected and switched to explicitly, so the one deleted below is the
    // device's current profile.
    ui::SelectItem(Combo(), 1, false);
    window->Profiles().SwitchProfile();
    const ProfileList before = StoredList();
    ASSERT_EQ(before.Count(), 3);

    // Declined: every file byte for byte.
    answer = "cancel_btn";
    const auto files = Files();
    ClickOnPage("device_sub_btn");
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(Items().size(), 3);

    // Confirmed: the file goes, the neighbour is selected and becomes the device's profile.
    answer = "confirm_btn";
    ClickOnPage("device_sub_btn");
    EXPECT_FALSE(QFile::exists(before.FilePath(1)));
    EXPECT_EQ(Items(), (QStringList{"profile_1", "profile_3"}));
    EXPECT_EQ(Combo()->currentIndex(), 1);
    // The device now uses profile_3's file, which sits at index 1 after the deletion.
    EXPECT_EQ(QString(Keyboard()->GetProfilePath().GetData()), before.FilePath(2));
    EXPECT_EQ(StoredList().Selected(), 1);
    // The next save goes to the neighbour, never recreating the deleted file.
    EXPECT_TRUE(Keyboard()->SaveProfile());
    EXPECT_FALSE(QFile::exists(before.FilePath(1)));

    // The last profile stays.
    ClickOnPage("device_sub_btn");
    prompts.clear();
    ClickOnPage("device_sub_btn");
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Items().size(), 1);
}

TEST_F(ProfilePanelTest, DamagedListsAtStartKeepEveryProfileFile) {
    // Two profiles made by an earlier run.
    ProfileList made(folder, DefaultProfilePathFor("keyboard"));
    ASSERT_TRUE(made.Load());
    ASSERT_GE(made.Add(), 0);
    ASSERT_EQ(made.Rename(1, "Game"), 1);
    const QString work = made.Entries()[0].id;
    const QString game = made.Entries()[1].id;
    // The text of the two real entries, reused in each damaged list.
    const QByteArray entries = QString(R"({"profilename":"profile_1","profileUUID":"%1"},)"
                                       R"({"profilename":"Game","profileUUID":"%2"})")
                                   .arg(work, game)
                                   .toUtf8();
    // Damaged lists: an empty file, a list with an extra entry whose id is a path outside the
    // folder, and one whose selection of 42 is past the end.
    const QByteArray lists[] = {
        "",
        "{\"profilelist\":[" + entries +
            R"(,{"profilename":"Evil","profileUUID":"../../x"}],"profileselect":1})",
        "{\"profilelist\":[" + entries + "],\"profileselect\":42}",
    };
    for (const QByteArray& text : lists) {
        SCOPED_TRACE(text.toStdString());
        QFile list(folder + "ProfileList.ini");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(text);
        list.close();
        // Each case is a fresh start: the keyboard is unplugged, the window destroyed and built
        // again, and the keyboard plugged back in.
        if (cable)
            bus->Unplug(cable);
        window.reset();
        MainWndFixture::SetUp();
        WaitShown();
        Plug();
        QStringList items = Items();
        // Sorted because the order after repair is not checked, only the names.
        items.sort();
        EXPECT_EQ(items, (QStringList{"Game", "profile_1"}));
        // Profile files are named by id with the .Json extension, and both survive every damaged
        // list.
        EXPECT_TRUE(QFile::exists(folder + work + ".Json"));
        EXPECT_TRUE(QFile::exists(folder + game + ".Json"));
        ProfileList reread(folder, DefaultProfilePathFor("keyboard"));
        ASSERT_TRUE(reread.Load());
        // Start has already written a sound list, so reading it again needs no repair.
        EXPECT_FALSE(reread.WasRepaired());
    }
}

TEST_F(ProfilePanelTest, ResetAndRestoreAskFirst) {
    Plug();
    const QString path = Keyboard()->GetProfilePath().GetData();
    Json::Value profile = LoadJsonFile(path);
    profile["Device"][0]["LightInfo"]["Red"] = 0x33;
    ASSERT_TRUE(WriteJsonFile(profile, path));
    // The shipped default profile, whose red both buttons must bring back.
    const Json::Value shipped = LoadJsonFile(DefaultProfilePathFor("keyboard"));
    for (const char* button : {"device_reset_btn", "default_btn"}) {
        SCOPED_TRACE(button);
        answer = "cancel_btn";
        prompts.clear();
        const auto files = Files();
        ClickOnPage(button);
        EXPECT_EQ(prompts.size(), 1u);
        EXPECT_EQ(Files(), files);
        answer = "confirm_btn";
        ClickOnPage(button);
        // The confirmed click puts the shipped red back into the profile file.
        EXPECT_EQ(LoadJsonFile(path)["Device"][0]["LightInfo"]["Red"],
                  shipped["Device"][0]["LightInfo"]["Red"]);
        // The changed red is written again and reloaded, so the second button starts from the same
        // state as the first.
        profile["Device"][0]["LightInfo"]["Red"] = 0x33;
        ASSERT_TRUE(WriteJsonFile(profile, path));
        Keyboard()->ReloadProfile();
    }
}

TEST_F(ProfilePanelTest, AboutWindowShowsTheVersionInTheCurrentLanguage) {
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(CResourceManager::Instance().LoadLanguage(language));
        CAboutWnd about(window.get());
        ASSERT_TRUE(about.Create(window.get(), "  ", 0, 0, CAboutWnd::kWidth, CAboutWnd::kHeight));
        // The version line is the language's software_rev_text followed by the program version.
        const QString expected =
            CResourceManager::Instance().GetText("software_rev_text").GetData() +
            CAboutWnd::ProgramVersionText().GetData();
        EXPECT_EQ(about.VersionLine().GetData(), expected);
        EXPECT_FALSE(CAboutWnd::ProgramVersionText().IsEmpty());
    }
    // A switch while it is open.
    CAboutWnd about(window.get());
    ASSERT_TRUE(about.Create(window.get(), "  ", 0, 0, CAboutWnd::kWidth, CAboutWnd::kHeight));
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage("lan_en.xml"));
    CResourceManager::Instance().ReloadText();
    EXPECT_EQ(about.VersionLine().GetData(),
              QString("Version ") + CAboutWnd::ProgramVersionText().GetData());
}

}  // namespace
}  // namespace ravo
