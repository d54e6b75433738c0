#pragma once
// A command of the command-line tool run in this process, with what it printed.
#include <sstream>
#include <string>
#include <vector>

namespace ravo::cli {

struct Output {
    int code = -1;
    std::string out;
    std::string err;
};

// `command` is any of the tool's entry points: int(arguments, out, err).
template <typename Command>
Output Capture(Command command, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    Output o;
    o.code = command(args, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

}  // namespace ravo::cli
