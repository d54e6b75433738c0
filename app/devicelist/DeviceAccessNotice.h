#pragma once

#include <QString>

#include <string>
#include <vector>

namespace ravo {

// The text of "nodevice_access" for supported interfaces that are present but would not open:
// each refusing device file once, why it refuses, and, when the system refused this user, the
// one command that gives access. Empty when `refusedPaths` is empty or they all open now.
QString DeviceAccessText(const std::vector<std::string>& refusedPaths);

}  // namespace ravo
