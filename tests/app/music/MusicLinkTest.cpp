// ctest-labels: threads
// The music link end to end: a stand-in companion owns its bus name on the test's private
// session bus, takes the program's commands and colour, and sends level and colour blocks that
// the virtual keyboard shows in modes 29 and 30. The music window is driven by name.
#include "app/music/MusicLink.h"
#include "app/music/MusicWnd.h"
#include "app/shell/MessageBus.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "profile/ProfileRecords.h"
#include "tests/app/shell/KeyboardPageFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QFile>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <vector>

namespace ravo {
namespace {

namespace al = audiolink;

// What the companion was sent, in order.
struct CompanionCall {
    // The D-Bus member name, kept as received; Commands() and CopyData() filter on it.
    QString member;  // "Command" or "CopyData"
    int first = 0;   // command or data id
    // Filled only for "Command" calls with a second argument, while other members fill data
    // instead. A call with one argument keeps 0 and an empty array.
    int value = 0;
    QByteArray data;
};

// Registered as a virtual object at the companion path on its own connection. It records every
// call of the companion interface and answers each with an empty reply, so the program's calls
// complete instead of waiting for their timeout.
class StandInCompanion : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Messages of other interfaces return false and are left to the connection's own handling.
        if (message.interface() != QLatin1String(al::kCompanionInterface))
            return false;
        CompanionCall call;
        call.member = message.member();
        const QList<QVariant> args = message.arguments();
        // A missing or non-numeric first argument leaves 0.
        if (!args.isEmpty())
            call.first = args[0].toInt();
        if (args.size() > 1) {
            if (call.member == QLatin1String("Command"))
                call.value = args[1].toInt();
            else
                call.data = args[1].toByteArray();
        }
        calls.push_back(call);
        // Replies only after recording, so a caller that has its answer will find the call in
        // calls.
        connection.send(message.createReply());
        return true;
    }
    // Command ids in arrival order, so tests can compare whole sequences such as {0, 3, 1}, order
    // and count included.
    std::vector<int> Commands() const {
        std::vector<int> commands;
        for (const CompanionCall& c : calls)
            if (c.member == QLatin1String("Command"))
                commands.push_back(c.first);
        return commands;
    }
    // Keeps the whole record, so tests can check both the data id and the bytes sent.
    std::vector<CompanionCall> CopyData() const {
        std::vector<CompanionCall> blocks;
        for (const CompanionCall& c : calls)
            if (c.member == QLatin1String("CopyData"))
                blocks.push_back(c);
        return blocks;
    }
    std::vector<CompanionCall> calls;
};

// Packs each value as four little-endian bytes, so {5, 1, 7} gives 12 bytes, 05 00 00 00 01 00 00
// 00 07 00 00 00, and an empty vector gives an empty array.
QByteArray Ints(const std::vector<int32_t>& values) {
    QByteArray bytes(static_cast<qsizetype>(4 * values.size()), '\0');
    for (size_t i = 0; i < values.size(); ++i)
        qToLittleEndian<qint32>(values[i], reinterpret_cast<uchar*>(bytes.data()) + 4 * i);
    return bytes;
}
QByteArray LevelBlock(int32_t value) {
    // al::kLevelValues copies of one level, the size the program takes as a level block.
    return Ints(std::vector<int32_t>(al::kLevelValues, value));
}

// Connection name for the companion's own link to the session bus. It gives the companion a bus
// identity apart from the program's sessionBus(), and TearDown disconnects it by this name.
constexpr const char* kCompanionConnection = "music-link-stand-in";

class MusicLinkTest : public test::KeyboardPageFixture {
protected:
    // The user file, the variable and the companion's bus name are all in place before the base
    // SetUp builds the window, so the program finds the companion at start and its greeting can be
    // observed.
    void SetUp() override {
        // The user's music groups, with a member the program must keep.
        QFile file(UserDataFolder() + "AudioFile.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Groups 1 and 3 have colour levels and group 2 has none. nAudioStyle 1 marks the active
        // group, and "Keep" lies outside AudioLightInfo so tests can check it survives a rewrite.
        file.write(R"({"Device":{"AudioLightInfo":{"nAudioStyle":1,"nStyleName1":"One",)"
                   R"("nStyleName2":"Two","nStyleName3":"Three","nStyleName4":"Four",)"
                   R"("nStyleR1":3,"nStyleG1":4,"nStyleB1":5,"nStyleR3":6,"nStyleG3":7,)"
                   R"("nStyleB3":8}},"Keep":"this"})");
        file.close();
        // The path lies in the empty scratch folder, so nothing runs unless a test writes a
        // program there.
        qputenv(al::kCompanionVariable, companionProgram.toUtf8());
        if (withCompanion) {
            companion =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, kCompanionConnection);
            // The object is registered before the name is taken, so calls can be answered as soon
            // as the name appears.
            ASSERT_TRUE(companion.registerVirtualObject(al::kCompanionPath, &standIn));
            ASSERT_TRUE(companion.registerService(al::kCompanionService));
        }
        KeyboardPageFixture::SetUp();
        // An ASSERT in the base SetUp ends only that function, so this check stops the rest from
        // using a window that may not exist.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(messageBus.Open());
        // The program's service name is taken on the default connection, which is where Send
        // addresses its calls.
        ASSERT_TRUE(QDBusConnection::sessionBus().registerService(CMessageBus::kServiceName));
        window->SetMessageBus(&messageBus);
    }
    void TearDown() override {
        // The window and keyboard go first, while the bus names are still registered, and the rest
        // is undone in reverse order of SetUp.
        KeyboardPageFixture::TearDown();
        QDBusConnection::sessionBus().unregisterService(CMessageBus::kServiceName);
        messageBus.Close();
        // Also runs in the test that connects the companion late, since that test sets
        // withCompanion itself.
        if (withCompanion) {
            companion.unregisterService(al::kCompanionService);
            companion.unregisterObject(al::kCompanionPath);
            QDBusConnection::disconnectFromBus(kCompanionConnection);
        }
        qunsetenv(al::kCompanionVariable);
    }

    // The companion sends a block as the real one does; returns the error name ("" if taken).
    QString Send(int dataId, const QByteArray& data) {
        // Sent from the companion's connection, so the program sees the companion as the caller.
        // The call has a 5 s timeout, and qWaitFor allows up to 6 s while it processes events. The
        // result is "no answer" if no reply comes, the D-Bus error name on failure, and an empty
        // string when the block is accepted.
        QDBusMessage call =
            QDBusMessage::createMethodCall(CMessageBus::kServiceName, CMessageBus::kObjectPath,
                                           al::kLinkInterface, QStringLiteral("CopyData"));
        call << dataId << data;
        QDBusPendingCall pending = companion.asyncCall(call, 5000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000))
            return QStringLiteral("no answer");
        return pending.isError() ? pending.error().name() : QString();
    }

    void ChooseMusicLook(uint8_t audioMode) {
        // Other fields keep their defaults. The tests count pure red lights as bars and pure blue
        // lights as background.
        AudioLightSettings a;
        a.audioMode = audioMode;
        a.bkBlue = 255;  // background blue
        a.fgRed = 255;   // bars red
        const AudioLightWords w = AudioLightSettingsToWords(a);
        Keyboard()->SetAudioLightSettings(w.word0, w.word1, w.word2);
    }

    // Lights of the keyboard's live frame (three bytes each) matching `test`.
    int FrameLights(const std::function<bool(uint8_t r, uint8_t g, uint8_t b)>& test) const {
        // Reads three bytes per light, and a trailing one or two bytes are skipped by the i + 2 <
        // size bound.
        const auto frame = memory->Snapshot().liveFrame;
        int n = 0;
        for (size_t i = 0; i + 2 < frame.size(); i += 3)
            if (test(frame[i], frame[i + 1], frame[i + 2]))
                ++n;
        return n;
    }
    int RedLights() const {
        return FrameLights(
            [](uint8_t r, uint8_t g, uint8_t b) { return r > 0 && g == 0 && b == 0; });
    }
    int BlueLights() const {
        return FrameLights(
            [](uint8_t r, uint8_t g, uint8_t b) { return r == 0 && g == 0 && b > 0; });
    }

    QByteArray UserFileBytes() const {
        QFile file(UserDataFolder() + "AudioFile.json");
        // A file that cannot be opened gives an empty array, which the cancel test rules out
        // before comparing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs `drive` on the music window once "music_setting_btn" has opened it.
    void WithMusicWindow(const std::function<void(CMusicWnd&)>& drive) {
        bool driven = false;
        // Queued before the click, so it fires from the event loop that runs while the music
        // window is open. If no window is open then, drive is skipped, driven stays false and the
        // first expectation fails.
        QTimer::singleShot(0, window.get(), [&] {
            CMusicWnd* music = OpenMusicWindowInstance();
            if (music == nullptr)
                return;
            driven = true;
            drive(*music);
        });
        ClickControl("music_setting_btn");
        EXPECT_TRUE(driven);
        // After the click returns the window must be gone, so every drive ends with OK, close or
        // Close(0).
        EXPECT_EQ(OpenMusicWindowInstance(), nullptr);
    }

    // Read by SetUp and TearDown. MusicCompanionStartTest clears it in its constructor, which runs
    // before SetUp.
    bool withCompanion = true;
    QTemporaryDir scratch;
    // scratch is declared above, and members are built in declaration order, so the folder exists
    // when its path is taken.
    QString companionProgram = scratch.filePath("no-such-companion");
    CMessageBus messageBus;
    // Built with an empty name, so it stays unconnected until SetUp or the late-companion test
    // assigns a real connection.
    QDBusConnection companion{QString()};
    StandInCompanion standIn;
};

TEST_F(MusicLinkTest, TheCompanionIsGreetedAtStartAndDismissedAtExit) {
    // The greeting is three commands 0, 3, 1. The whole list is compared so extra or reordered
    // commands also fail.
    ASSERT_TRUE(WaitFor([&] { return standIn.Commands().size() >= 3; }));
    EXPECT_EQ(standIn.Commands(), (std::vector<int>{0, 3, 1}));
    // No colour before the music window is confirmed.
    EXPECT_TRUE(standIn.CopyData().empty());

    window->Shutdown();
    // Shutdown appends the dismissal 2, 4, 5 after the greeting.
    ASSERT_TRUE(WaitFor([&] { return standIn.Commands().size() >= 6; }));
    EXPECT_EQ(standIn.Commands(), (std::vector<int>{0, 3, 1, 2, 4, 5}));
}

TEST_F(MusicLinkTest, LevelBlocksReachMode29FramesEveryThirdBlock) {
    ChooseItem("light_combo_modeSelect", 29);
    ChooseMusicLook(0);
    // Silence: every key shows the background.
    ASSERT_TRUE(WaitFor([&] { return BlueLights() > 80 && RedLights() == 0; }));

    // Blocks 1 and 2 only feed the smoothing.
    ASSERT_EQ(Send(al::kLevelBlockId, LevelBlock(2000)), "");
    ASSERT_EQ(Send(al::kLevelBlockId, LevelBlock(0)), "");
    // The smoother counts blocks, and at 2 it has passed nothing on.
    EXPECT_EQ(window->MusicLink().Smoother().BlockCounter(), 2);
    // Expected to time out: no red light may appear during the 400 ms wait.
    EXPECT_FALSE(WaitFor([&] { return RedLights() > 0; }, 400));

    // Block 3: loud levels reach the keyboard, and the bars show.
    ASSERT_EQ(Send(al::kLevelBlockId, LevelBlock(2000)), "");
    // The third block resets the counter to 0 and sends the smoothed levels to the keyboard.
    EXPECT_EQ(window->MusicLink().Smoother().BlockCounter(), 0);
    EXPECT_TRUE(WaitFor([&] { return RedLights() > 40; }, 2000)) << RedLights();
    // Without further levels the bars fade back to the background.
    EXPECT_TRUE(WaitFor([&] { return RedLights() == 0 && BlueLights() > 80; }, 3000));
}

TEST_F(MusicLinkTest, AColourBlockShowsInMode30AndMalformedBlocksChangeNothing) {
    ChooseItem("light_combo_modeSelect", 30);
    // Six ints: the first three give pure green on every key, and the trailing 9s must still be
    // stored as sent, as the later ColourBlock check shows.
    ASSERT_EQ(Send(al::kColourBlockId, Ints({0, 255, 0, 9, 9, 9})), "");
    const auto green = [](uint8_t r, uint8_t g, uint8_t b) { return r == 0 && g > 0 && b == 0; };
    const auto notGreen = [](uint8_t r, uint8_t, uint8_t b) { return r != 0 || b != 0; };
    ASSERT_TRUE(WaitFor([&] { return FrameLights(green) > 80 && FrameLights(notGreen) == 0; }));

    // Taken after the valid block, so the later check covers only the malformed ones.
    const int counter = window->MusicLink().Smoother().BlockCounter();
    struct Case {
        int id;
        QByteArray data;
    };
    // Colour blocks of 23, 25 and 0 bytes around the valid 24, level blocks cut to at most 1999
    // bytes, four bytes too long or empty, and ids 3 and 10 that name no block. Each must be
    // refused with kInvalidBlockError.
    const Case malformed[] = {
        {al::kColourBlockId, Ints({255, 0, 0, 0, 0}) + QByteArray(3, '\0')},  // 23 bytes
        {al::kColourBlockId, Ints({255, 0, 0, 0, 0, 0}) + QByteArray(1, '\0')},
        {al::kColourBlockId, QByteArray()},
        {al::kLevelBlockId, LevelBlock(2000).left(1999)},
        {al::kLevelBlockId, LevelBlock(2000) + QByteArray(4, '\0')},
        {al::kLevelBlockId, QByteArray()},
        {3, Ints({255, 0, 0, 0, 0, 0})},
        {10, Ints({255, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : malformed) {
        SCOPED_TRACE(testing::Message() << c.id << " with " << c.data.size() << " bytes");
        EXPECT_EQ(Send(c.id, c.data), al::kInvalidBlockError);
    }
    // Refused blocks leave the counter, the stored colour and the keyboard's frame unchanged.
    EXPECT_EQ(window->MusicLink().Smoother().BlockCounter(), counter);
    EXPECT_EQ(window->MusicLink().ColourBlock(), (std::array<int32_t, 6>{0, 255, 0, 9, 9, 9}));
    EXPECT_FALSE(WaitFor([&] { return FrameLights(notGreen) > 0; }, 400));
}

TEST_F(MusicLinkTest, WithoutAKeyboardBlocksAreDroppedAndANewKeyboardGetsTheColour) {
    // With the keyboard unplugged, blocks must still be accepted with no error and simply have no
    // keyboard to reach.
    bus->Unplug(plugged);
    plugged.reset();
    ASSERT_TRUE(WaitFor([&] { return window->FirstKeyboard() == nullptr; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Send(al::kLevelBlockId, LevelBlock(1000 * i)), "");
    EXPECT_EQ(Send(al::kColourBlockId, Ints({0, 0, 255, 0, 0, 0})), "");

    // A keyboard whose own mode is 30 shows the last colour at once, not a dark board.
    memory->Edit([](virt::VirtualKeyboardState& s) { s.liveFrame.fill(0); });
    PlugKeyboard();
    ChooseItem("light_combo_modeSelect", 30);
    EXPECT_TRUE(WaitFor([&] { return BlueLights() > 80; }));
}

TEST_F(MusicLinkTest, MusicWindowOkRewritesOnlyTheMusicGroupsAndSendsTheColour) {
    // Waits until the program sees the companion, so OK has someone to send the colour to.
    ASSERT_TRUE(WaitFor([&] { return window->MusicLink().CompanionPresent(); }));
    ChooseItem("light_combo_modeSelect", 29);
    WithMusicWindow([](CMusicWnd& music) {
        auto* tab3 = qobject_cast<QRadioButton*>(music.FindControl("audio_select_tab3"));
        auto* tab4 = qobject_cast<QRadioButton*>(music.FindControl("audio_select_tab4"));
        auto* tab2 = qobject_cast<QRadioButton*>(music.FindControl("audio_select_tab2"));
        auto* red = qobject_cast<QSlider*>(music.FindControl("audio_r_slider"));
        auto* green = qobject_cast<QSlider*>(music.FindControl("audio_g_slider"));
        auto* blue = qobject_cast<QSlider*>(music.FindControl("audio_b_slider"));
        auto* name3 = qobject_cast<QLineEdit*>(music.FindControl("audio_edit_name3"));
        ASSERT_TRUE(tab2 && tab3 && tab4 && red && green && blue && name3);
        // The active group of the file is chosen and shown.
        EXPECT_TRUE(tab2->isChecked());
        // Levels run from 0 to 9.
        EXPECT_EQ(red->maximum(), 9);
        EXPECT_EQ(red->value(), 3);
        EXPECT_EQ(name3->text(), "Three");
        // Group 4 shows its own levels.
        tab4->click();
        EXPECT_EQ(std::vector<int>({red->value(), green->value(), blue->value()}),
                  (std::vector<int>{6, 7, 8}));
        tab3->click();
        red->setValue(5);
        green->setValue(0);
        blue->setValue(7);
        name3->clear();
        // Leaving an emptied name restores the default name, here DefaultMusicGroupName(2).
        ui::SendNotify(name3, "killfocus");
        EXPECT_EQ(name3->text(), DefaultMusicGroupName(2));
        auto* ok = qobject_cast<QAbstractButton*>(music.FindControl("okbtn"));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });

    ASSERT_TRUE(WaitFor([&] { return !standIn.CopyData().empty(); }));
    const CompanionCall colour = standIn.CopyData().back();
    EXPECT_EQ(colour.first, al::kMusicColourId);
    // Levels 5, 0, 7 are expected to go out as 5, 1, 7, followed by 28 zero bytes, 40 bytes in
    // all.
    EXPECT_EQ(colour.data, Ints({5, 1, 7}) + QByteArray(28, '\0'));

    const Json::Value doc = LoadJsonFile(UserDataFolder() + "AudioFile.json");
    EXPECT_EQ(doc["Keep"], "this");
    const Json::Value& info = doc["Device"]["AudioLightInfo"];
    // Choosing tab 3 stores active group 2 and writes its levels to nStyleR2/G2/B2, while the name
    // from edit 3 goes to nStyleName3.
    EXPECT_EQ(info["nAudioStyle"], 2);
    EXPECT_EQ(info["nStyleR2"], 5);
    EXPECT_EQ(info["nStyleG2"], 0);
    EXPECT_EQ(info["nStyleB2"], 7);
    EXPECT_EQ(info["nStyleName3"].asString(), DefaultMusicGroupName(2).toStdString());
    // Untouched groups and the "Keep" member outside the music groups must stay as written in
    // SetUp.
    EXPECT_EQ(info["nStyleName1"], "One");
    EXPECT_EQ(info["nStyleR3"], 6);
}

TEST_F(MusicLinkTest, MusicWindowCancelChangesNothing) {
    ASSERT_TRUE(WaitFor([&] { return window->MusicLink().CompanionPresent(); }));
    ChooseItem("light_combo_modeSelect", 29);
    const QByteArray before = UserFileBytes();
    ASSERT_FALSE(before.isEmpty());
    WithMusicWindow([](CMusicWnd& music) {
        auto* tab4 = qobject_cast<QRadioButton*>(music.FindControl("audio_select_tab4"));
        auto* red = qobject_cast<QSlider*>(music.FindControl("audio_r_slider"));
        auto* close = qobject_cast<QAbstractButton*>(music.FindControl("closebtn"));
        ASSERT_TRUE(tab4 && red && close);
        tab4->click();
        red->setValue(1);
        close->click();
    });
    // After close, no colour may be sent within 300 ms, and the file must match byte for byte.
    EXPECT_FALSE(WaitFor([&] { return !standIn.CopyData().empty(); }, 300));
    EXPECT_EQ(UserFileBytes(), before);
    // The window opens again with the stored groups.
    WithMusicWindow([](CMusicWnd& music) {
        // The window reopens with the stored active group 1, and levels[3] holds group 3's red
        // level 6, not the 1 set before closing.
        EXPECT_EQ(music.GetMusicSet().active, 1);
        EXPECT_EQ(music.GetMusicSet().levels[3][0], 6);
        // Close(0) closes the window, so WithMusicWindow's check that nothing is open still holds.
        music.Close(0);
    });
}

TEST_F(MusicLinkTest, TheProgramExportsTheDocumentedLinkInterface) {
    // The program's own object is introspected from the companion connection, and each fragment
    // must appear both there and in the packaged interface file.
    QDBusMessage call = QDBusMessage::createMethodCall(
        CMessageBus::kServiceName, CMessageBus::kObjectPath,
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    QDBusPendingCall pending = companion.asyncCall(call, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 6000));
    // value(0) gives an empty string if the reply has no argument, so the checks fail instead of
    // reading past the list.
    const QString live = pending.reply().arguments().value(0).toString();
    QFile file(QStringLiteral(RAVO_SOURCE_DIR "/packaging/org.ravo.TklRgb.AudioLink.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString documented = QString::fromUtf8(file.readAll());
    for (const QString& fragment :
         {QStringLiteral(R"(<interface name="org.ravo.TklRgb.AudioLink">)"),
          QStringLiteral(R"(<method name="CopyData">)"),
          QStringLiteral(R"(<arg name="dataId" type="i" direction="in"/>)"),
          QStringLiteral(R"(<arg name="data" type="ay" direction="in"/>)")}) {
        EXPECT_TRUE(live.contains(fragment)) << fragment.toStdString() << "\n"
                                             << live.toStdString();
        EXPECT_TRUE(documented.contains(fragment)) << fragment.toStdString();
    }
}

// No companion on the bus: music mode starts one, once, without waiting for it.
class MusicCompanionStartTest : public MusicLinkTest {
protected:
    // Runs before SetUp, so no companion connection or name is made.
    MusicCompanionStartTest() { withCompanion = false; }
};

TEST_F(MusicCompanionStartTest, AMissingCompanionIsReportedOnceAndNothingWaits) {
    ChooseItem("light_combo_modeSelect", 29);
    // The configured program does not exist, so the one start fails and a notice is shown. Leaving
    // and reentering mode 29 makes no second attempt.
    EXPECT_EQ(window->MusicLink().StartsAttempted(), 1);
    EXPECT_FALSE(window->NoticeText().isEmpty());
    ChooseItem("light_combo_modeSelect", 30);
    ChooseItem("light_combo_modeSelect", 29);
    EXPECT_EQ(window->MusicLink().StartsAttempted(), 1);
}

TEST_F(MusicCompanionStartTest, MusicModeStartsTheCompanionProgram) {
    const QString marker = scratch.filePath("started");
    {
        QFile script(companionProgram);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes its arguments to the marker, and the path is single-quoted for the
        // shell.
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
        script.close();
        // Owner execute permission is needed for the start to run it.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ChooseItem("light_combo_modeSelect", 6);
    // Mode 6 is not a music mode and starts nothing.
    EXPECT_EQ(window->MusicLink().StartsAttempted(), 0);
    ChooseItem("light_combo_modeSelect", 29);
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(marker); }));
    EXPECT_EQ(window->MusicLink().StartsAttempted(), 1);
    EXPECT_TRUE(window->NoticeText().isEmpty());
}

TEST_F(MusicCompanionStartTest, ACompanionThatTakesItsNameLaterIsGreeted) {
    ASSERT_FALSE(window->MusicLink().CompanionPresent());
    // The name is taken only after the window has started without a companion, so the greeting can
    // only come from noticing the name later.
    companion = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kCompanionConnection);
    ASSERT_TRUE(companion.registerVirtualObject(al::kCompanionPath, &standIn));
    ASSERT_TRUE(companion.registerService(al::kCompanionService));
    // Set so TearDown unregisters and disconnects this connection.
    withCompanion = true;  // cleaned up as the fixture's own
    ASSERT_TRUE(WaitFor([&] { return standIn.Commands().size() >= 3; }));
    EXPECT_EQ(standIn.Commands(), (std::vector<int>{0, 3, 1}));
    EXPECT_TRUE(window->MusicLink().CompanionPresent());
}

}  // namespace
}  // namespace ravo
