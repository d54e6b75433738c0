#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ravo::cli {

// One command of ravo-tkl-cli: `args` are the words after its name. Returns the exit code.
using CommandFunction = int (*)(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err);

struct CliCommand {
    const char* name;
    const char* usage;    // the arguments, as the help shows them
    const char* summary;  // one line
    CommandFunction run;
    const char* (*help)() = nullptr;  // the command's own help text; else usage and summary
};

// What `ravo-tkl-cli COMMAND --help` prints.
void PrintCommandHelp(const CliCommand& command, std::ostream& out);

// The dispatch table, in the order the help lists it. Add a command by adding a row.
const std::vector<CliCommand>& Commands();

// list [--real-only]: the supported interfaces present, real and virtual. With --real-only
// only the system's devices count, and the exit code is 0 only when a supported keyboard can
// be opened.
int RunList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// update check: asks the update server about each connected device and the program; exit 1
// when a target could not be checked.
int RunUpdate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
const char* UpdateUsage();

// The whole tool: global options (--virtual LIST anywhere, --help before the command), the HID
// bus set up from them (or RAVO_TKL_VIRTUAL), then the command; --help or -h after the command
// prints that command's help instead.
int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace ravo::cli
