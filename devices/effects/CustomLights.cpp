/*
 * Keeps the mode-20 per-key colours in step across three places: the effect engine's light buffer,
 * the profile's stored group pages and the keyboard's colour page. Each operation edits lights
 * through lighting.Mutate, then takes a Snapshot through Read. From it, the group is stored and
 * saved, or a 512-byte page is built with three bytes per LED index and written at group × 512.
 * Start loads the profile's group before the first upload.
 */
#include "devices/effects/CustomLights.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace ravo::effects {

namespace {

constexpr int kCustomMode = 20;
constexpr uint8_t kNoLed = 255;

// Lights and settings copied together in one Read, so the page is built from one consistent state
// outside the engine's guard.
struct Snapshot {
    LightBuffer lights;
    LightSettings settings;
};

Snapshot Take(const SoftwareLighting& lighting) {
    return lighting.Read([](const EffectEngine& e) { return Snapshot{e.Lights(), e.Settings()}; });
}

// LED indexes come from the keyboard: only those whose three bytes fit the page are used.
bool FitsPage(uint8_t led) {
    // The whole triple must fit the page: LED 169 ends at byte 509 and is used; LED 170 would end
    // at 512 and is skipped.
    return led != kNoLed && led <= kNoLight && 3u * led + 2 < CustomLights::kPageBytes;
}

size_t PageLength(const CustomLightsHost& host) {
    // Only the bytes for the keyboard's key-table entries are sent, e.g. 104 entries send 312
    // bytes, never more than 512.
    return std::min(host.KeyTableEntries() * 3, CustomLights::kPageBytes);
}

uint32_t PageAddress(const LightSettings& settings) {
    // Each group has its own page, e.g. group 2 starts at address 1024.
    return static_cast<uint32_t>(settings.customGroup) * CustomLights::kPageBytes;
}

}  // namespace

void CustomLightsHost::PauseAfterFailedUpload() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

bool CustomLights::Start(SoftwareLighting& lighting, CustomLightsHost& host) {
    const int group = host.ProfileCustomGroup();
    LightBuffer colours{};
    // When the group cannot be loaded, the buffer keeps its current lights, but the panel is still
    // told and the page is still uploaded.
    if (host.LoadCustomGroup(group, colours)) {
        lighting.Mutate([&](EffectEngine& e) { e.Lights() = colours; });
    }
    host.SetPanelCustomGroup(group);
    return Upload(lighting, host);
}

void CustomLights::SetGroup(CustomLightsHost& host, int group) {
    host.SetPanelCustomGroup(group);
    host.SetProfileCustomGroup(group);
}

bool CustomLights::Fill(SoftwareLighting& lighting, CustomLightsHost& host, int flag) {
    lighting.Mutate([&](EffectEngine& e) {
        const LightSettings& s = e.Settings();
        // A zero flag gives a zeroed Rgb, which is black.
        const Rgb c = flag != 0 ? Rgb{s.red, s.green, s.blue} : Rgb{};
        for (auto& light : e.Lights()) {
            light.c0 = c.r;
            light.c1 = c.g;
            light.c2 = c.b;
        }
    });
    const bool sent = Upload(lighting, host);
    const int group = host.PanelCustomGroup();
    // The group is stored only when the panel has one chosen; the result reflects the upload
    // alone.
    if (group != -1) {
        const Snapshot now = Take(lighting);
        host.StoreCustomGroup(group, now.lights);
        host.SaveProfile();
    }
    return sent;
}

bool CustomLights::PaintKey(SoftwareLighting& lighting, CustomLightsHost& host, int light) {
    const int lights[1] = {light};
    return PaintKeys(lighting, host, lights);
}

bool CustomLights::PaintKeys(SoftwareLighting& lighting, CustomLightsHost& host,
                             std::span<const int> lights) {
    bool painted = false;
    lighting.Mutate([&](EffectEngine& e) {
        const LightSettings& s = e.Settings();
        // Outside mode 20, nothing is painted, so the call returns true.
        if (s.mode != kCustomMode) {
            return;
        }
        for (const int light : lights) {
            if (light < 0 || static_cast<size_t>(light) >= kLightCount) {
                continue;
            }
            LightEntry& entry = e.Lights()[static_cast<size_t>(light)];
            entry.c0 = s.red;
            entry.c1 = s.green;
            entry.c2 = s.blue;
            painted = true;
        }
    });
    const int group = host.PanelCustomGroup();
    // Out-of-range lights are skipped; if none were painted, nothing is stored or sent.
    if (!painted || group == -1) {
        return true;
    }
    const Snapshot now = Take(lighting);
    host.StoreCustomGroup(group, now.lights);
    host.SaveProfile();

    std::array<uint8_t, kPageBytes> page{};
    // Covers lights 0 through 125, writing raw colours without the brightness scaling Upload
    // applies.
    for (size_t i = 0; i <= 125; ++i) {
        const uint8_t led = host.LedOfLight(i);
        if (!FitsPage(led)) {
            continue;
        }
        page[3u * led] = now.lights[i].c0;
        page[3u * led + 1] = now.lights[i].c1;
        page[3u * led + 2] = now.lights[i].c2;
    }
    // Over the wireless link, the colours are stored but no page is written.
    if (host.IsWirelessLink()) {
        return true;
    }
    // The keys already show the colours; a page the keyboard did not take is the caller's to
    // report.
    return host.WriteCustomColours(PageAddress(now.settings), page.data(), PageLength(host)) == 1;
}

bool CustomLights::Upload(SoftwareLighting& lighting, CustomLightsHost& host) {
    const Snapshot now = Take(lighting);
    if (now.settings.mode != kCustomMode) {
        return true;
    }
    std::array<uint8_t, kPageBytes> page{};
    for (size_t i = 0; i < kLightCount; ++i) {
        const uint8_t led = host.LedOfLight(i);
        if (!FitsPage(led)) {
            continue;
        }
        const LightEntry& l = now.lights[i];
        // Scaled by brightness out of 256, e.g. c0 200 at brightness 128 gives 100.
        page[3u * led] = static_cast<uint8_t>((l.c0 * l.brightness) >> 8);
        page[3u * led + 1] = static_cast<uint8_t>((l.c1 * l.brightness) >> 8);
        page[3u * led + 2] = static_cast<uint8_t>((l.c2 * l.brightness) >> 8);
    }
    // On failure, the pause happens before returning false.
    if (host.WriteCustomColours(PageAddress(now.settings), page.data(), PageLength(host)) != 1) {
        host.PauseAfterFailedUpload();
        return false;
    }
    return true;
}

}  // namespace ravo::effects
