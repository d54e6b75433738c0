#pragma once

// Output reports that take the time a real link needs. An interrupt endpoint carries one
// report per interval: each written report waits for the link's next free interval, so a
// writer sees what a real keyboard costs (about 1 ms per report by cable, longer through the
// receiver). Off unless asked for: RAVO_TKL_VIRTUAL_LINK_TIME=1 in the environment of a program
// that puts virtual devices on its bus.

#include "virtualbus/VirtualHidBus.h"

#include <chrono>
#include <memory>
#include <string_view>

namespace ravo::virt {

inline constexpr std::chrono::microseconds kCableReportTime{1000};
inline constexpr std::chrono::microseconds kReceiverReportTime{4000};

// `firmware` behind a link that takes `reportTime` per output report.
std::shared_ptr<VirtualFirmware> WithLinkTime(std::shared_ptr<VirtualFirmware> firmware,
                                              std::chrono::microseconds reportTime);

// The report time the environment asks for the named device (0: none).
std::chrono::microseconds LinkTimeFromEnvironment(std::string_view deviceName);

}  // namespace ravo::virt
