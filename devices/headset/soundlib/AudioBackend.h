#pragma once

// What one build of the audio library does behind its exports: the system's mixer (ALSA and
// PipeWire) or, for tests, properties kept in memory.

#include "devices/headset/soundlib/osConfLib.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace osconf {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool Init() = 0;
    virtual std::vector<OsConfDevice> Devices(int flow) = 0;
    virtual bool Read(const OsConfDevice& device, std::string_view name, std::string& text) = 0;
    // `bits` is the 32-bit value as written (reinterpret it for float properties).
    virtual bool Write(const OsConfDevice& device, std::string_view name, uint32_t bits,
                       const void* extra) = 0;
};

std::unique_ptr<AudioBackend> MakeBackend();

// Properties whose value is a 32-bit float.
bool IsFloatProperty(std::string_view name);
// Effects of the maker's own audio driver that Linux has no counterpart for.
bool HasNoLinuxBackend(std::string_view name);
// "EQ_Slider1" .. "EQ_Slider10" → 0..9; -1 otherwise.
int EqBand(std::string_view name);
// The value as the library reports it: integers in decimal, floats shortest.
std::string FormatValue(std::string_view name, uint32_t bits);
float AsFloat(uint32_t bits);

// Seven comma-separated feature items; none of the optional features is offered.
inline constexpr const char* kNoFeatures = "0,0,0,0,0,0,0";

}  // namespace osconf
