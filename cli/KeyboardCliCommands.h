#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ravo::cli {

// The keyboard commands of ravo-tkl-cli; `args` are the words after the command name.
// Each returns an exit code (KeyboardConnection.h) and reports errors on `err`.

// info: information block, key count, macro memory, active on-board profile, power status.
int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// light get [--record N] | light set [--record N] [--mode MODE] [--brightness N] [--speed N]
// [--direction N] [--multicolor N] [--color RRGGBB] | light modes. Works on the light record of
// the active on-board profile unless --record names another; never switches the profile.
int RunLight(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The help text of `light`.
const char* LightUsage();

// keys get: the key table, one key position a line.
int RunKeys(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// profile [--device DEVICE] list | add NAME | switch NAME | export NAME FILE | import FILE: the
// device's profiles, through the same profile list as the program.
int RunProfile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
const char* ProfileUsage();

}  // namespace ravo::cli
