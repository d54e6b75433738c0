#pragma once

// The keyboard's software lighting wired to its device object: the effect engine, the light
// thread, the two listeners and the custom colours of mode 20. The device object owns one and
// calls it: OnAttached starts the light thread; ApplyProfile and ReadLightRecord call
// Apply(settings, light copy, mode changed || mode 20); SetLightSettings hands the engine the
// settings alone; ApplyProfile also ReloadLists; the device list reaches the listeners through
// the device's OpenListener / CloseListener; the destructor stops every thread.
// Frames go from the published frame of the effects straight into the live frame, built under
// the lighting lock by the frame writer (its own thread, so link time never stalls the window);
// the light thread wakes the writer when it publishes. While the light output is suspended the
// light thread is parked and whoever drives the lights sets the published frame directly
// (SetLight).
//
// Threads: the public operations run on the UI thread; the host callbacks run on the light
// and listener threads and only touch the device's atomics, its light buffer under its lock,
// HandleSyncCode (thread-aware) and queued calls to the UI thread.

#include "devices/effects/CustomLights.h"
#include "devices/effects/SoftwareLighting.h"
#include "devices/keyboard/model/KeyboardKeyMap.h"
#include "devices/workers/FrameWriter.h"
#include "devices/workers/LightThread.h"
#include "devices/workers/SyncListeners.h"

#include <atomic>
#include <map>
#include <mutex>

namespace ravo {

class CNorvexKeyboardDevice;

class KeyboardLighting : private LightThreadHost,
                         private ListenerHost,
                         private FrameWriterHost,
                         public effects::CustomLightsHost {
public:
    explicit KeyboardLighting(CNorvexKeyboardDevice& device);
    ~KeyboardLighting() override;
    KeyboardLighting(const KeyboardLighting&) = delete;
    KeyboardLighting& operator=(const KeyboardLighting&) = delete;

    effects::SoftwareLighting& Effects() { return m_effects; }
    LightThread& Thread() { return m_thread; }
    SyncListeners& Listeners() { return m_listeners; }

    // Hands the engine the light settings and the keyboard light copy; with `modeStart`,
    // ResetEffect and the copy's mode start (mode 20 loads and uploads its custom colours first).
    void Apply(const LightSettings& settings, const LightSettings& copy, bool modeStart);
    // Takes the profile's per-light overrides and the light sequence (cursor back to 0).
    void ReloadLists();

    // The light thread and the frame writer.
    void StartLightThread();
    void StopWorkerThreads();
    FrameWriter& Writer() { return m_writer; }

    // Whether live frames go to the keyboard now: lighting control on, the cable link open and a
    // mode the program draws. Any thread.
    bool FrameOutputWanted() const override;
    // Builds the live frame from the published frame and writes it (the writer, or the UI
    // thread for a frame sent at once). False when the write failed.
    bool SendFrame(uint64_t& generation) override;

    // The lighting panel's custom group (-1: none chosen).
    void SetPanelGroup(int group) { m_panelGroup = group; }
    // Mode 20 on the UI thread: group g's colours into the light buffer and onto the keyboard
    // (the settings already name g); every light painted; keys painted. False when the
    // keyboard did not take the colour page.
    bool ShowCustomGroup(int group);
    bool FillCustomLights(int flag);
    bool PaintCustomKeys(std::span<const int> lights);

    // CustomLightsHost
    int ProfileCustomGroup() const override;
    void SetProfileCustomGroup(int group) override;
    bool LoadCustomGroup(int group, std::span<effects::LightEntry> out) override;
    void StoreCustomGroup(int group, std::span<const effects::LightEntry> colours) override;
    void SaveProfile() override;
    int PanelCustomGroup() const override { return m_panelGroup; }
    void SetPanelCustomGroup(int group) override;
    uint8_t LedOfLight(size_t light) const override;
    size_t KeyTableEntries() const override;
    bool IsWirelessLink() const override;
    int WriteCustomColours(uint32_t address, const uint8_t* data, size_t length) override;

private:
    // LightThreadHost
    bool IsLinkOpen() const override;
    bool IsLightOutputSuspended() const override;
    void OnFramePublished() override;
    // FrameWriterHost
    uint64_t CurrentFrameGeneration() const override { return m_effects.FrameGeneration(); }
    // ListenerHost
    void RequestResync() override;
    void HandleSyncCode(uint16_t code) override;

    CNorvexKeyboardDevice& m_device;
    effects::SoftwareLighting m_effects;
    LightThread m_thread;
    SyncListeners m_listeners;
    int m_panelGroup = -1;        // UI thread
    std::map<int, int> m_ledMap;  // UI thread; taken at Apply
    // Taken at Apply for the frame writer; m_frameMutex guards m_frameKeyMap and m_frameLights
    // and is taken before the lighting's own lock.
    mutable std::mutex m_frameMutex;
    KeyboardKeyMap m_frameKeyMap;
    size_t m_frameLights = 0;
    std::atomic<int> m_frameMode{0};
    // Last member: stopped before anything it reads goes away.
    FrameWriter m_writer;
};

}  // namespace ravo
