/*
 * Sends commands to the running desktop program over the D-Bus session bus. PostToProgram checks
 * the bus and the service owner first and then makes a blocking "Post" call with a name and two
 * numbers, putting the reason in *error on failure. The three subcommands print their usage on
 * --help or -h and check their arguments. They then post a fixed message name, and any failure
 * becomes a device-error exit.
 */
#include "cli/ProgramBus.h"

#include "cli/KeyboardConnection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <charconv>
#include <ostream>

namespace ravo::cli {

bool PostToProgram(const std::string& name, unsigned long long wParam, long long lParam,
                   std::string* error, int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *error = "no session bus: " + bus.lastError().message().toStdString();
        return false;
    }
    const QString service = QString::fromLatin1(programbus::kService);
    // Checking the owner first gives a clear "not running" message instead of a bare D-Bus error
    // from the call.
    if (!bus.interface()->isServiceRegistered(service).value()) {
        *error = "ravo-tkl-rgb is not running (nobody owns " + service.toStdString() +
                 " on the session bus)";
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QString::fromLatin1(programbus::kPath),
        QString::fromLatin1(programbus::kInterface), QStringLiteral("Post"));
    // qulonglong and qlonglong are sent as 64-bit unsigned and signed D-Bus integers, so the
    // receiver sees fixed-width types.
    call << QString::fromStdString(name) << static_cast<qulonglong>(wParam)
         << static_cast<qlonglong>(lParam);
    // The call blocks for at most timeoutMs; a timeout comes back as an error reply and is
    // reported through *error.
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *error = reply.errorMessage().toStdString();
        return false;
    }
    return true;
}

namespace {

int Post(const char* command, const std::string& name, unsigned long long wParam, long long lParam,
         std::ostream& err) {
    std::string error;
    if (!PostToProgram(name, wParam, lParam, &error)) {
        err << command << ": " << error << "\n";
        return kExitDeviceError;
    }
    return kExitOk;
}

// Help anywhere in the arguments wins over all other checks and exits successfully.
bool HelpAsked(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h")
            return true;
    return false;
}

}  // namespace

int RunGameEvent(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const char* const kUsage =
        "usage: ravo-tkl-cli game-event start|end|kill|death MODE\n\n"
        "Tells the running program of a game event: the keyboard shows lighting mode MODE\n"
        "(0-255) for five seconds, then the user's mode again.\n";
    if (HelpAsked(args)) {
        out << kUsage;
        return kExitOk;
    }
    static const std::pair<const char*, const char*> kEvents[] = {{"start", "Game_Start"},
                                                                  {"end", "Game_End"},
                                                                  {"kill", "Game_Kill"},
                                                                  {"death", "Game_Death"}};
    const char* name = nullptr;
    // The event word counts only with exactly two arguments; matching is exact and case-sensitive.
    if (args.size() == 2)
        for (const auto& [word, message] : kEvents)
            if (args[0] == word)
                name = message;
    int mode = -1;
    if (args.size() == 2) {
        const std::string& m = args[1];
        // The whole string must parse: "12a" stops early, and "-5" or "300" fall outside 0-255, so
        // each gives mode -1.
        const auto [end, ec] = std::from_chars(m.data(), m.data() + m.size(), mode);
        if (ec != std::errc() || end != m.data() + m.size() || mode < 0 || mode > 255)
            mode = -1;
    }
    if (name == nullptr || mode < 0) {
        err << "game-event: needs an event (start, end, kill, death) and a mode 0-255\n" << kUsage;
        return kExitUsage;
    }
    // The event's name carries the event; the mode goes in lParam with wParam 0.
    return Post("game-event", name, 0, mode, err);
}

int RunLightControl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const char* const kUsage =
        "usage: ravo-tkl-cli light-control on|off\n\n"
        "Whether the running program drives the device lights (off leaves them to other\n"
        "programs).\n";
    if (HelpAsked(args)) {
        out << kUsage;
        return kExitOk;
    }
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) {
        err << "light-control: needs on or off\n" << kUsage;
        return kExitUsage;
    }
    // wParam is 1 and lParam is 1 for on or 0 for off.
    return Post("light-control", programbus::kLightControlSet, 1, args[0] == "on" ? 1 : 0, err);
}

int RunDeviceReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (HelpAsked(args)) {
        out << "usage: ravo-tkl-cli device-report\n\nAsks the running program to send its "
               "device summary to the program owning org.zozezidu.ZozeZidu.\n";
        return kExitOk;
    }
    if (!args.empty()) {
        err << "device-report: takes no arguments\n";
        return kExitUsage;
    }
    // Both numbers are 0; only the message name matters.
    return Post("device-report", programbus::kDeviceReport, 0, 0, err);
}

}  // namespace ravo::cli
