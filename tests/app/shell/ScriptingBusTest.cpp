// The session-bus scripting interface as a user reaches it: the documented introspection XML
// is what the program exports, and gdbus and ravo-tkl-cli calls change the virtual keyboard.
#include "app/shell/MessageBus.h"
#include "app/toolkit/ControlOps.h"
#include "cli/ProgramBus.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "tests/app/shell/MainWndFixture.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include <algorithm>

namespace ravo {
namespace {

// Runs a program to its end while the event loop keeps serving the bus.
struct ProgramRun {
    // -1 when the program did not finish in time or did not exit normally, otherwise its exit
    // code.
    int code = -1;
    QString out;
    QString err;
};
// Waits with qWaitFor rather than waitForFinished because gdbus and the tool make bus calls that
// this same process must answer while it waits.
ProgramRun RunProgram(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    ProgramRun run;
    // After 20 s the process is killed and only err is set, so a hung run reports code -1 with
    // "did not finish".
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished(5000);
        run.err = "did not finish";
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// "method Post s:name:in t:wParam:in ..." for each member of the interface, sorted.
QStringList Members(const QString& xml, const QString& interface) {
    QStringList members;
    QXmlStreamReader reader(xml);
    // inside is true only between the start and end of the interface whose name matches, so
    // members of other interfaces in the same XML are skipped.
    bool inside = false;
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        const auto name = reader.name();
        if (reader.isStartElement() && name == u"interface")
            inside = reader.attributes().value("name") == interface;
        if (!inside)
            continue;
        if (reader.isStartElement() && (name == u"method" || name == u"signal"))
            current = name.toString() + " " + reader.attributes().value("name").toString();
        if (reader.isStartElement() && name == u"arg") {
            const auto a = reader.attributes();
            QString direction = a.value("direction").toString();
            // An arg without a direction counts as "out" in a signal and "in" in a method, so both
            // sources compare equal whether or not they spell it out. For example, an arg with
            // type s and name name inside method Post adds " s:name:in".
            if (direction.isEmpty())
                direction = current.startsWith("signal") ? "out" : "in";
            current += " " + a.value("type").toString() + ":" + a.value("name").toString() + ":" +
                       direction;
        }
        // A member is appended at its end tag, once all its args are collected. The final sort
        // makes the comparison independent of the order in which either source lists members.
        if (reader.isEndElement() && (name == u"method" || name == u"signal"))
            members.append(current);
        if (reader.isEndElement() && name == u"interface")
            inside = false;
    }
    members.sort();
    return members;
}

// Adds the scripting bus on top of the main-window fixture. It opens the bus, claims the service
// name on the session bus, and hands each incoming message to the window's HandleCustomMessage.
class ScriptingBusTest : public test::MainWndFixture {
protected:
    void SetUp() override {
        MainWndFixture::SetUp();
        // After a fatal failure in the fixture's SetUp there is no window to wire up, so the rest
        // is skipped.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(messageBus.Open());
        ASSERT_TRUE(QDBusConnection::sessionBus().registerService(CMessageBus::kServiceName));
        window->SetMessageBus(&messageBus);
        CMainWnd* w = window.get();
        messageBus.SetMessageHandler([w](unsigned message, quintptr wParam, qintptr lParam) {
            w->HandleCustomMessage(message, wParam, lParam);
        });
        WaitShown();
    }
    void TearDown() override {
        // The handler holds a raw pointer to the window, so it is cleared and the bus closed
        // before the fixture's TearDown runs.
        messageBus.SetMessageHandler({});
        QDBusConnection::sessionBus().unregisterService(CMessageBus::kServiceName);
        messageBus.Close();
        MainWndFixture::TearDown();
    }
    // Plugs a fresh cabled firmware over the shared memory and waits until the window has a
    // current device. It returns that device's page as a keyboard once its assignments have
    // arrived, or nullptr if no device appeared or the page is of another type.
    CNorvexKeyboardDevice* PlugKeyboard() {
        // memory is kept across firmwares so the test can read what the keyboard was sent through
        // memory->Snapshot().
        firmware =
            std::make_shared<virt::VirtualKeyboard>(virt::VirtualKeyboard::Link::Cable, memory);
        cable = bus->Plug(virt::KeyboardCableInterfaces(), firmware);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->CurrentDevice() != nullptr; }, 5000));
        auto* keyboard =
            window->CurrentDevice() == nullptr
                ? nullptr
                : dynamic_cast<CNorvexKeyboardDevice*>(window->CurrentDevice()->Page());
        if (keyboard != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !keyboard->GetAssignments().empty(); }, 5000));
        }
        return keyboard;
    }
    // The command-line tool is expected in the same folder as the test binary.
    static QString Cli() { return QCoreApplication::applicationDirPath() + "/ravo-tkl-cli"; }

    CMessageBus messageBus;
    std::shared_ptr<virt::VirtualKeyboardMemory> memory =
        std::make_shared<virt::VirtualKeyboardMemory>();
    std::shared_ptr<virt::VirtualKeyboard> firmware;
    std::shared_ptr<virt::VirtualDevice> cable;
};

// Both sources go through Members, so the documented XML and gdbus's live introspection must agree
// member by member, argument types, names and directions included. The documented interface has
// exactly three members.
TEST_F(ScriptingBusTest, TheDocumentedInterfaceIsTheExportedOne) {
    QFile file(QStringLiteral(RAVO_SOURCE_DIR "/packaging/org.ravo.TklRgb.Messages.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList documented =
        Members(QString::fromUtf8(file.readAll()), CMessageBus::kInterface);
    ASSERT_EQ(documented.size(), 3) << documented.join(" | ").toStdString();

    const ProgramRun live =
        RunProgram("gdbus", {"introspect", "--session", "--xml", "--dest",
                             CMessageBus::kServiceName, "--object-path", CMessageBus::kObjectPath});
    ASSERT_EQ(live.code, 0) << live.err.toStdString();
    EXPECT_EQ(Members(live.out, CMessageBus::kInterface), documented) << live.out.toStdString();
    // The command-line tool calls the same names.
    EXPECT_STREQ(cli::programbus::kService, CMessageBus::kServiceName);
    EXPECT_STREQ(cli::programbus::kPath, CMessageBus::kObjectPath);
    EXPECT_STREQ(cli::programbus::kInterface, CMessageBus::kInterface);
    EXPECT_STREQ(cli::programbus::kLightControlSet, msgname::kLightControlSet);
    EXPECT_STREQ(cli::programbus::kDeviceReport, msgname::kDeviceReport);
}

TEST_F(ScriptingBusTest, GdbusAndTheToolChangeTheKeyboardsLighting) {
    CNorvexKeyboardDevice* keyboard = PlugKeyboard();
    ASSERT_NE(keyboard, nullptr);
    // Reads the lighting mode the keyboard page holds at the moment of the call.
    const auto mode = [&] { return static_cast<int>(keyboard->LightCopy().mode); };
    const QString post = QString(CMessageBus::kInterface) + ".Post";
    struct Case {
        QString program;
        QStringList args;
        int mode;
    };
    // Each case names the mode it should produce. The gdbus call posts Game_Start with wParam 0
    // and lParam 7 and expects mode 7, and the tool's "game-event kill 5" expects mode 5.
    const Case cases[] = {
        {"gdbus",
         {"call", "--session", "--dest", CMessageBus::kServiceName, "--object-path",
          CMessageBus::kObjectPath, "--method", post, "Game_Start", "0", "7"},
         7},
        {Cli(), {"game-event", "kill", "5"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        // The mode must differ before the run, or the wait below could pass without the call
        // having done anything.
        ASSERT_NE(mode(), c.mode);
        // Besides the page's mode, the firmware's live frame must change, which shows the new
        // lighting reached the virtual keyboard.
        const auto frameBefore = memory->Snapshot().liveFrame;
        const ProgramRun run = RunProgram(c.program, c.args);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return mode() == c.mode; }, 2000)) << mode();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return memory->Snapshot().liveFrame != frameBefore; }, 2000));
    }

    // Light control is checked through the window's status value, 0 after off and 1 after on, and
    // through the status control's resource key after off.
    ASSERT_EQ(RunProgram(Cli(), {"light-control", "off"}).code, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->LightControlStatusValue() == 0; }, 2000));
    EXPECT_EQ(ui::GetResourceKey(Find("control_light_status")).GetData(), "control_light_off");
    ASSERT_EQ(RunProgram(Cli(), {"light-control", "on"}).code, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->LightControlStatusValue() == 1; }, 2000));
}

// With the service name dropped from the bus, the tool exits with 1 and says the program is not
// running. Wrong words, including mode 256, exit with 2 and a usage message even though the
// program is absent, so the tool checks its arguments before it contacts the bus.
TEST_F(ScriptingBusTest, TheToolSaysWhenTheProgramIsNotRunningOrTheWordsAreWrong) {
    QDBusConnection::sessionBus().unregisterService(CMessageBus::kServiceName);
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"game-event", "start", "7"}, 1, "ravo-tkl-rgb is not running"},
        {{"light-control", "off"}, 1, "ravo-tkl-rgb is not running"},
        {{"game-event", "jump", "7"}, 2, "needs an event"},
        {{"game-event", "start", "256"}, 2, "mode 0-255"},
        {{"game-event", "start"}, 2, "needs an event"},
        {{"light-control", "dim"}, 2, "needs on or off"},
        {{"device-report", "now"}, 2, "takes no arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramRun run = RunProgram(Cli(), c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

}  // namespace
}  // namespace ravo
