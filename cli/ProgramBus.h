#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ravo::cli {

// The running desktop program's scripting interface on the session bus (see the README).
namespace programbus {
inline constexpr char kService[] = "org.ravo.TklRgb";
inline constexpr char kPath[] = "/org/ravo/TklRgb";
inline constexpr char kInterface[] = "org.ravo.TklRgb.Messages";
// Names of the messages Post takes.
inline constexpr char kLightControlSet[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBF17}";
inline constexpr char kDeviceReport[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBF18}";
}  // namespace programbus

// Posts message `name` with its two numbers to the running program. False with the reason in
// `error` when no program is running or the bus refused; waits at most `timeoutMs`.
bool PostToProgram(const std::string& name, unsigned long long wParam, long long lParam,
                   std::string* error, int timeoutMs = 3000);

// game-event start|end|kill|death MODE: the program's short lighting reaction in mode MODE.
int RunGameEvent(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// light-control on|off: whether the program drives the device lights.
int RunLightControl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// device-report: the program sends its device summary to the program owning "ZozeZidu".
int RunDeviceReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ravo::cli
