/*
 * Parses the tool's command line, picks a row of the dispatch table and runs it, and prints the
 * general and per-command help from that same table. RunCli removes the global --virtual option
 * wherever it appears and answers a leading --help. It then looks the first remaining word up by
 * name and answers --help or -h among the later words with that command's help. Only after that
 * does it set up the HID bus from the virtual device list and hand the remaining words to the
 * command. Commands() builds its table once, on first call, and every later lookup and help
 * listing reads that same vector.
 */
#include "cli/CliCommands.h"

#include "cli/KeyboardCliCommands.h"
#include "cli/KeyboardConnection.h"
#include "cli/MacroCliCommands.h"
#include "cli/ProgramBus.h"
#include "virtualbus/HidBusSetup.h"

#include <algorithm>
#include <ostream>

namespace ravo::cli {

namespace {

int RunHelp(const std::vector<std::string>&, std::ostream& out, std::ostream&);

void PrintUsage(std::ostream& out) {
    out << "usage: ravo-tkl-cli [--virtual LIST] COMMAND [ARGS]\n\n"
           "  --virtual LIST  put virtual devices on the bus (comma-separated: keyboard,\n"
           "                  keyboard-receiver, mouse, mouse-receiver, pad); RAVO_TKL_VIRTUAL\n"
           "                  does the same\n"
           "  info, keys and light take --device keyboard|mouse|pad|headset (the keyboard\n"
           "  when absent)\n\n"
           "commands:\n";
    // Lists the commands in table order; each name and usage is padded with spaces to 30
    // characters so the summaries line up, and a longer head is not cut but pushes its summary
    // further right.
    for (const CliCommand& command : Commands()) {
        std::string head = std::string(command.name) + " " + command.usage;
        if (head.size() < 30)
            head.resize(30, ' ');
        out << "  " << head << " " << command.summary << "\n";
    }
}

int RunHelp(const std::vector<std::string>&, std::ostream& out, std::ostream&) {
    PrintUsage(out);
    return kExitOk;
}

}  // namespace

void PrintCommandHelp(const CliCommand& command, std::ostream& out) {
    if (command.help) {
        out << command.help();
        return;
    }
    out << "usage: ravo-tkl-cli " << command.name;
    if (*command.usage)
        out << " " << command.usage;
    out << "\n\n" << command.summary << "\n";
}

const std::vector<CliCommand>& Commands() {
    static const std::vector<CliCommand> commands = {
        {"list", "[--real-only]", "the supported device interfaces present", &RunList},
        {"info", "[--device DEVICE]", "the device's information block, memory and status",
         &RunInfo},
        {"light", "get | set [OPTIONS] | modes", "read or change the keyboard's lighting",
         &RunLight, &LightUsage},
        {"keys", "get | set KEY FUNCTION | reset", "read or change the keyboard's key table",
         &RunKeys},
        {"profile", "list | add | switch | export | import", "the device's stored profiles",
         &RunProfile, &ProfileUsage},
        {"macro", "list | new [NAME] | export NAME FILE | import FILE",
         "the keyboard's macro library", &RunMacro, &MacroUsage},
        {"update", "check", "ask the update server for newer firmware and program versions",
         &RunUpdate, &UpdateUsage},
        {"game-event", "start|end|kill|death MODE", "a game event to the running program",
         &RunGameEvent},
        {"light-control", "on|off", "whether the running program drives the lights",
         &RunLightControl},
        {"device-report", "", "the running program sends its device summary", &RunDeviceReport},
        {"help", "", "this text", &RunHelp},
    };
    return commands;
}

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    std::vector<std::string> words;
    std::string virtualList = VirtualDeviceListFromEnvironment();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--virtual") {
            if (i + 1 >= arguments.size()) {
                err << "ravo-tkl-cli: --virtual needs a device list\n";
                return kExitUsage;
            }
            // Takes the next word as the list, so "--virtual mouse,pad" consumes two words; a
            // later --virtual, in either form, replaces an earlier one and the environment's list.
            virtualList = arguments[++i];
        } else if (word.rfind("--virtual=", 0) == 0) {
            // Skips the 10 characters of "--virtual=", so "--virtual=pad" gives "pad".
            virtualList = word.substr(10);
        } else if ((word == "--help" || word == "-h") && words.empty()) {
            PrintUsage(out);
            return kExitOk;
        } else {
            words.push_back(word);
        }
    }
    // With no command word, the usage goes to the error stream with the usage exit code.
    if (words.empty()) {
        PrintUsage(err);
        return kExitUsage;
    }
    const CliCommand* command = nullptr;
    for (const CliCommand& c : Commands())
        if (words[0] == c.name)
            command = &c;
    if (!command) {
        err << "ravo-tkl-cli: unknown command \"" << words[0] << "\"\n";
        PrintUsage(err);
        return kExitUsage;
    }
    // Help is answered before the bus is set up, so it works even when the virtual device list
    // would be refused.
    if (std::any_of(words.begin() + 1, words.end(),
                    [](const std::string& w) { return w == "--help" || w == "-h"; })) {
        PrintCommandHelp(*command, out);
        return kExitOk;
    }
    std::string error;
    // The bus is set up only for a known command about to run, from the command line's list or
    // else the environment's.
    if (!SetUpHidBus(virtualList, nullptr, &error)) {
        err << "ravo-tkl-cli: " << error << "\n";
        return kExitUsage;
    }
    // The command sees the words after its name, with --virtual already removed.
    return command->run({words.begin() + 1, words.end()}, out, err);
}

}  // namespace ravo::cli
