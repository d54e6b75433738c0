#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ravo::cli {

// macro list | new [NAME] | export NAME FILE | import FILE: the keyboard's macro library in the
// user folder, through the same library code as the desktop program. Nothing is sent to the
// keyboard; a refused import changes nothing and exits non-zero.
int RunMacro(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
const char* MacroUsage();

}  // namespace ravo::cli
