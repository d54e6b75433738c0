#pragma once

// Records the default output's monitor (the default sink's ".monitor" source) as mono float
// samples through libpulse, which PulseAudio and PipeWire both serve. libpulse's threaded
// main loop runs the callbacks on its own thread: `samples`, `ready` and `failed` arrive there
// and must hand over whatever the caller's thread needs. When the default output changes, the
// recording moves to the new one's monitor.

#include <pulse/pulseaudio.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace ravo::audio {

class PulseCapture {
public:
    struct Callbacks {
        std::function<void(std::span<const float>)> samples;
        // The recording is set up (called again after each move to another output).
        std::function<void(const std::string& source)> ready;
        // No server, the server went away or the recording failed; nothing more arrives.
        std::function<void(const std::string& reason)> failed;
    };

    PulseCapture(int sampleRate, std::size_t fragmentFrames, Callbacks callbacks);
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    // Starts connecting in the background; false with the reason when that cannot begin.
    bool Start(std::string* error);
    // Whether samples flow: a paused recording is corked, so the server sends nothing.
    void SetRunning(bool running);
    // Ends the background thread; no callback runs after this returns.
    void Stop();

private:
    static void OnContextState(pa_context* context, void* self);
    static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void OnServerEvent(pa_context* context, pa_subscription_event_type_t type,
                              uint32_t index, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnStreamRead(pa_stream* stream, std::size_t bytes, void* self);

    // The members below are used on the main loop's thread, or elsewhere only under its lock.
    void Record(const std::string& source);
    void DropStream();
    void Fail(const std::string& reason);

    const int m_sampleRate;
    const std::size_t m_fragmentFrames;
    Callbacks m_callbacks;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::string m_source;
    bool m_streamWasReady = false;
    bool m_running = false;
    bool m_failed = false;
};

}  // namespace ravo::audio
