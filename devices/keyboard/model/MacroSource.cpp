/*
 * Loads the macro list of a user folder and turns the chosen macros into the four-byte events the
 * keyboard plays. Load must run first, because LoadEvents reads only the names and paths that Load
 * stored. Each event's JSON passes through EncodeMacroEventForDevice, which clamps the delay and
 * folds the press direction into the type byte.
 */
#include "devices/keyboard/model/MacroSource.h"

#include "profile/MacroLibrary.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace ravo {
namespace {

uint32_t DelayOf(const Json::Value& v) {
    long long delay = 0;
    if (v.isString()) {
        const std::string s = v.asString();
        char* end = nullptr;
        delay = std::strtoll(s.c_str(), &end, 10);
        // strtoll stops at the first non-digit, so "120ms" reads as 120. When nothing parses, the
        // delay is 0.
        if (end == s.c_str()) {
            delay = 0;
        }
    } else if (v.isInt64()) {
        delay = v.asInt64();
    } else if (v.isUInt64()) {
        // A value that is UInt64 but not Int64 lies above the int64 range, so it counts as the
        // maximum delay.
        delay = 0xFFFF;
    }
    // Negative delays become 0, and anything above 65535 becomes 65535.
    return static_cast<uint32_t>(std::clamp<long long>(delay, 0, 0xFFFF));
}

int IntOf(const Json::Value& v) {
    if (v.isInt()) {
        return v.asInt();
    }
    if (v.isUInt()) {
        // Values above INT_MAX lose bit 31 instead of turning negative.
        return static_cast<int>(v.asUInt() & 0x7FFFFFFF);
    }
    return 0;
}

}  // namespace

MacroEventBytes EncodeMacroEventForDevice(const Json::Value& event) {
    if (!event.isObject()) {
        return {0, 0, 0, 0};
    }
    const uint32_t delay = DelayOf(event["Delay"]);
    const bool down = event["Action"].isString() && event["Action"].asString() == "down";
    // Only the low byte of Type is kept, then bit 7 marks a press. For example, Type 1 with "down"
    // gives 0x81.
    const uint8_t type = static_cast<uint8_t>((IntOf(event["Type"]) & 0xFF) | (down ? 0x80 : 0));
    return {static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>((delay >> 8) & 0xFF), type,
            static_cast<uint8_t>(IntOf(event["Button"]) & 0xFF)};
}

bool MacroSource::Load() {
    m_names.clear();
    m_paths.clear();
    MacroLibrary library(m_folder);
    // Both lists were cleared first, so a failed library load or a missing list file leaves the
    // source empty.
    if (!library.Load() || !QFile::exists(m_folder + kMacroListFile)) {
        return false;
    }
    m_names = library.Names();
    for (int i = 0; i < library.Count(); ++i) {
        m_paths.push_back(library.MacroFilePath(i));
    }
    return true;
}

bool MacroSource::LoadEvents(const std::vector<int>& indices,
                             std::vector<std::vector<MacroEventBytes>>& macros) const {
    macros.clear();
    for (int index : indices) {
        // One bad index also discards the macros already loaded, so callers never receive a
        // partial list.
        if (index < 0 || index >= Count() || m_paths[index].isEmpty()) {
            macros.clear();
            return false;
        }
        std::vector<MacroEventBytes> events;
        for (const Json::Value& e : ReadMacroContent(m_paths[index]).events) {
            events.push_back(EncodeMacroEventForDevice(e));
        }
        macros.push_back(std::move(events));
    }
    return true;
}

}  // namespace ravo
