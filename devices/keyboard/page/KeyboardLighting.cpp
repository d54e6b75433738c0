/*
 * Connects the keyboard device object to its effect engine, light thread, frame writer and sync
 * listeners, and serves mode 20's custom colours from the profile. Apply copies the key map and
 * light count under m_frameMutex. SendFrame, on the writer, reads them under the same lock to turn
 * the engine's published frame into a live frame. The light thread reports each publish through
 * OnFramePublished, which wakes the writer. Listener callbacks record their code on the device and
 * either pass sync codes on or queue a resync timer on the UI thread.
 */
#include "devices/keyboard/page/KeyboardLighting.h"

#include "app/toolkit/ControlTimers.h"
#include "device/protocol/KeyboardCommands.h"
#include "devices/keyboard/model/KeyboardFrame.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "panels/LightControlUI.h"
#include "threads/ObjectThread.h"

#include <algorithm>

namespace ravo {

namespace {

// Timer id and delay that the selector item gets when a listener asks for a resync.
constexpr int kResyncTimer = 1002;
constexpr int kResyncDelayMs = 50;
// Mode number of the custom per-key colours.
constexpr int kCustomLightsMode = 20;

}  // namespace

namespace {

// A full-speed interrupt endpoint carries about one report per millisecond.
constexpr auto kReportTime = std::chrono::microseconds(1000);
// Link time of one live frame: the number of reports is the frame size divided by the payload,
// rounded up, at one report per millisecond. For example, 130 bytes at 64 per report take 3
// reports, or 3 ms.
constexpr auto kLiveFrameTime =
    kReportTime * ((kLiveFrameBytes + CommandLink::kMaxPayload - 1) / CommandLink::kMaxPayload);
// Every report of a frame is a blocking write: 30 frames a second (the light thread's pace,
// LightThread::kFrameWait) keep moving effects smooth on the keys and leave the link, and the
// writer, mostly idle. The writer's limit sits a little below that pace, so each of the light
// thread's frames goes out as it is published even when the writer's clock saw the previous
// one a moment late; it holds other publishers (synchronised lighting) to about the same rate.
constexpr auto kFrameJitter = std::chrono::milliseconds(3);
// The writer's interval is the longer of the link time and the light thread's wait minus the
// jitter. A frame that needs many reports therefore slows the writer below the thread's pace.
constexpr auto kFrameInterval =
    std::max<std::chrono::microseconds>(kLiveFrameTime, LightThread::kFrameWait - kFrameJitter);

}  // namespace

KeyboardLighting::KeyboardLighting(CNorvexKeyboardDevice& device)
    : m_device(device),
      m_thread(*this, m_effects),
      m_listeners(*this),
      m_writer(*this, kFrameInterval) {}

KeyboardLighting::~KeyboardLighting() {
    // The threads call back into this object and into the device, so they stop before either goes
    // away.
    StopWorkerThreads();
}

void KeyboardLighting::Apply(const LightSettings& settings, const LightSettings& copy,
                             bool modeStart) {
    m_effects.SetSettings(settings);
    m_effects.SetLightCopy(copy);
    // m_ledMap is used only on the UI thread, so it is copied without the lock.
    m_ledMap = m_device.LedMap();
    {
        std::scoped_lock lock(m_frameMutex);
        m_frameKeyMap = m_device.KeyMap();
        // A negative light count becomes 0, so SendFrame then builds no lights.
        m_frameLights = static_cast<size_t>(std::max(m_device.GetLightCount(), 0));
    }
    m_frameMode.store(copy.mode);
    // Wakes the writer now, so the new map and mode take effect before the next published frame.
    OnFramePublished();
    if (!modeStart) {
        return;
    }
    // Mode 20 loads and uploads its colours before the mode starts.
    if (copy.mode == kCustomLightsMode) {
        effects::CustomLights::Start(m_effects, *this);
    }
    m_effects.StartMode(copy.mode);
}

void KeyboardLighting::OnFramePublished() {
    m_writer.FrameChanged();
    m_device.PictureFrameReady();
}

void KeyboardLighting::ReloadLists() {
    CKeyboardProfiledata& profile = m_device.ProfileData();
    std::vector<effects::LightOverride> overrides;
    for (const LightListEntry& e : profile.GetLightList()) {
        overrides.push_back({e.mode, e.brightness, e.speed, e.direction, e.multiColor, e.red,
                             e.green, e.blue, e.present});
    }
    m_effects.ReplaceOverrides(std::move(overrides));
    std::vector<effects::SequenceStep> steps;
    for (const LightStep& s : profile.GetLightSteps()) {
        steps.push_back({s.mode, s.brightness, s.speed, s.direction, s.multiColor, s.red, s.green,
                         s.blue, static_cast<uint32_t>(std::max(s.time, 0))});
    }
    m_effects.ReplaceSequence(std::move(steps));
}

void KeyboardLighting::StartLightThread() {
    m_thread.Start();
    m_writer.Start();
}

void KeyboardLighting::StopWorkerThreads() {
    // The light thread, which wakes the writer, stops first; the listeners stop last.
    m_thread.Stop();
    m_writer.Stop();
    m_listeners.StopAll();
}

// ---- frame writer -----------------------------------------------------------------------

bool KeyboardLighting::FrameOutputWanted() const {
    const CommandLink& link = m_device.Link();
    // All four conditions must hold. A receiver link, or a mode the device draws itself, gets no
    // frames.
    return m_device.GetLightingControl() != 0 && link.IsOpen() && !link.IsReceiverMode() &&
           !CNorvexKeyboardDevice::ModeIsDeviceDriven(m_frameMode.load());
}

bool KeyboardLighting::SendFrame(uint64_t& generation) {
    LiveFrame frame;
    {
        // The lock is held while the frame is built, so Apply cannot swap the key map or light
        // count in the middle of a frame. ReadFrame returns the generation of the frame it handed
        // over.
        std::scoped_lock lock(m_frameMutex);
        generation = m_effects.ReadFrame([&](const effects::LightBuffer& lights) {
            // Uses only as many lights as both the published buffer and the device's light count
            // hold.
            BuildLiveFrame(lights.data(), std::min(lights.size(), m_frameLights), m_frameKeyMap,
                           frame);
        });
    }
    // The write happens outside the lock, so a slow link never blocks Apply.
    return StreamLighting(m_device.Link(), frame) == kCommandOk;
}

// ---- light thread -----------------------------------------------------------------------

bool KeyboardLighting::IsLinkOpen() const {
    return m_device.Link().IsOpen();
}

bool KeyboardLighting::IsLightOutputSuspended() const {
    // Output pauses during lighting sync as well as while the link is closed.
    return m_device.Link().LightingSync() || !m_device.Link().IsOpen();
}

// ---- listeners --------------------------------------------------------------------------

void KeyboardLighting::RequestResync() {
    // Called on a listener thread. Only the code is recorded here; the selector item is touched
    // later on the UI thread.
    m_device.SetLastListenerCode(LastListenerCode());
    // The selector item is read on the UI thread, which owns it.
    PostToObjectThread(&m_device, [this] {
        if (QWidget* item = m_device.GetSelectorItem()) {
            ui::SetTimer(item, kResyncTimer, kResyncDelayMs);
        }
    });
}

void KeyboardLighting::HandleSyncCode(uint16_t code) {
    m_device.SetLastListenerCode(LastListenerCode());
    m_device.HandleSyncCode(code);
}

// ---- custom colours ---------------------------------------------------------------------

void KeyboardLighting::SetPanelCustomGroup(int group) {
    m_panelGroup = group;
    if (CLightControlUI* panel = m_device.LightPanel())
        panel->SelectCustomGroup(group);
}

bool KeyboardLighting::ShowCustomGroup(int group) {
    effects::CustomLights::SetGroup(*this, group);
    effects::LightBuffer colours{};
    // If the group cannot be loaded (a negative group), the buffer keeps its current colours and
    // is uploaded as it is.
    if (LoadCustomGroup(group, colours))
        m_effects.Mutate([&](effects::EffectEngine& e) { e.Lights() = colours; });
    return effects::CustomLights::Upload(m_effects, *this);
}

bool KeyboardLighting::FillCustomLights(int flag) {
    return effects::CustomLights::Fill(m_effects, *this, flag);
}

bool KeyboardLighting::PaintCustomKeys(std::span<const int> lights) {
    return effects::CustomLights::PaintKeys(m_effects, *this, lights);
}

int KeyboardLighting::ProfileCustomGroup() const {
    return m_device.ProfileData().GetCustomGroupIndex();
}

void KeyboardLighting::SetProfileCustomGroup(int group) {
    m_device.ProfileData().SetCustomGroupIndex(group);
}

bool KeyboardLighting::LoadCustomGroup(int group, std::span<effects::LightEntry> out) {
    if (group < 0) {
        return false;
    }
    const std::vector<CustomKeyColour> colours =
        m_device.ProfileData().GetCustomColours(group, static_cast<int32_t>(out.size()));
    const size_t n = std::min(colours.size(), out.size());
    for (size_t i = 0; i < n; ++i) {
        // Alpha fills the fourth field. StoreCustomGroup writes that field back as alpha, so
        // colours round-trip unchanged.
        out[i] = LightEntry{colours[i].red, colours[i].green, colours[i].blue, colours[i].alpha};
    }
    return true;
}

void KeyboardLighting::StoreCustomGroup(int group, std::span<const effects::LightEntry> colours) {
    // A negative group means none is chosen, and nothing is stored.
    if (group < 0) {
        return;
    }
    std::vector<CustomKeyColour> out;
    out.reserve(colours.size());
    for (const LightEntry& e : colours) {
        out.push_back({e.c0, e.c1, e.c2, e.brightness});
    }
    m_device.ProfileData().SetCustomColours(out, group);
}

void KeyboardLighting::SaveProfile() {
    m_device.SaveProfile();
}

uint8_t KeyboardLighting::LedOfLight(size_t light) const {
    const auto it = m_ledMap.find(static_cast<int>(light));
    // Lights missing from the map, or mapped outside 0..255, give 255, the no-LED value.
    return it == m_ledMap.end() || it->second < 0 || it->second > 255
               ? 255
               : static_cast<uint8_t>(it->second);
}

size_t KeyboardLighting::KeyTableEntries() const {
    return m_device.DeviceInfo()[5];
}

bool KeyboardLighting::IsWirelessLink() const {
    return m_device.Link().IsReceiverMode();
}

int KeyboardLighting::WriteCustomColours(uint32_t address, const uint8_t* data, size_t length) {
    // Returns WriteColourPage's result unchanged.
    return WriteColourPage(m_device.Link(), std::span<const uint8_t>(data, length), 1, address);
}

}  // namespace ravo
