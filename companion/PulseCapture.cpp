/*
 * Records the monitor of the sound server's default output as mono float samples, on a PulseAudio
 * threaded main loop. Start creates and connects the context. The context's ready state subscribes
 * to server events and asks for server info, and OnServerInfo makes a new record stream whenever
 * the default output changes or no stream exists. The loop's callbacks run on its thread with the
 * lock held and report through the caller's samples, ready and failed callbacks. SetRunning corks
 * the stream from other threads under the lock, and Stop ends the loop thread before tearing down
 * stream and context.
 */
#include "companion/PulseCapture.h"

#include <algorithm>
#include <utility>

namespace ravo::audio {

namespace {

// Holds the main loop's lock for a scope (the callbacks run with it held already).
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

// Turns the context's last error code into the library's message text.
std::string ContextError(pa_context* context) {
    return pa_strerror(pa_context_errno(context));
}

}  // namespace

PulseCapture::PulseCapture(int sampleRate, std::size_t fragmentFrames, Callbacks callbacks)
    : m_sampleRate(sampleRate),
      m_fragmentFrames(fragmentFrames),
      m_callbacks(std::move(callbacks)) {}

PulseCapture::~PulseCapture() {
    Stop();
}

// Objects made before a failing step are not freed here; Stop, which the destructor also runs,
// releases them.
bool PulseCapture::Start(std::string* error) {
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr) {
        *error = "cannot create the sound server connection";
        return false;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "RAVO TKL RGB music lighting");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "org.ravo.TklRgb.AudioRecord");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "ravo-tkl-audio",
                                             properties);
    pa_proplist_free(properties);
    if (m_context == nullptr) {
        *error = "cannot create the sound server connection";
        return false;
    }
    // The callbacks get this object as user data, so it must outlive the loop's thread; Stop ends
    // that thread.
    pa_context_set_state_callback(m_context, &PulseCapture::OnContextState, this);
    pa_context_set_subscribe_callback(m_context, &PulseCapture::OnServerEvent, this);
    // A missing server is an answer, not a reason to start one.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *error = "no sound server: " + ContextError(m_context);
        return false;
    }
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        *error = "cannot start the sound server connection";
        return false;
    }
    return true;
}

// Only a ready stream is corked now. Otherwise m_running is kept and applied when a stream is
// created or becomes ready. Cork 1 pauses and 0 resumes, and the operation is released without
// waiting.
void PulseCapture::SetRunning(bool running) {
    if (m_loop == nullptr)
        return;
    LoopLock lock(m_loop);
    m_running = running;
    if (m_stream != nullptr && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        pa_operation* op = pa_stream_cork(m_stream, running ? 0 : 1, nullptr, nullptr);
        if (op != nullptr)
            pa_operation_unref(op);
    }
}

void PulseCapture::Stop() {
    if (m_loop == nullptr)
        return;
    pa_threaded_mainloop_stop(m_loop);
    // The loop's thread has ended: what follows runs alone.
    DropStream();
    if (m_context != nullptr) {
        // Callbacks are cleared before disconnecting, so the disconnect's state changes cannot
        // reach Fail or this object.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

// Only the first failure is reported. The stream is dropped so no more samples arrive, and
// OnServerInfo will not make a new one.
void PulseCapture::Fail(const std::string& reason) {
    if (m_failed)
        return;
    m_failed = true;
    DropStream();
    if (m_callbacks.failed)
        m_callbacks.failed(reason);
}

// READY starts the server-event subscription and the first server-info request, which leads to the
// first stream. FAILED and TERMINATED end capture through Fail; other states, such as connecting,
// are ignored.
void PulseCapture::OnContextState(pa_context* context, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            pa_operation* op =
                pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr);
            if (op != nullptr)
                pa_operation_unref(op);
            op = pa_context_get_server_info(context, &PulseCapture::OnServerInfo, self);
            if (op == nullptr)
                capture->Fail("the sound server does not answer: " + ContextError(context));
            else
                pa_operation_unref(op);
            break;
        }
        case PA_CONTEXT_FAILED:
            capture->Fail("no sound server: " + ContextError(context));
            break;
        case PA_CONTEXT_TERMINATED:
            capture->Fail("the sound server closed the connection");
            break;
        default:
            break;
    }
}

void PulseCapture::OnServerEvent(pa_context* context, pa_subscription_event_type_t type,
                                 uint32_t /*index*/, void* self) {
    // Only server-facility events matter, since the default output is a server property; sink and
    // source events are ignored.
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SERVER)
        return;
    // The default output may have changed.
    pa_operation* op = pa_context_get_server_info(context, &PulseCapture::OnServerInfo, self);
    if (op != nullptr)
        pa_operation_unref(op);
}

void PulseCapture::OnServerInfo(pa_context* /*context*/, const pa_server_info* info, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    if (capture->m_failed)
        return;
    // Without a default output, it is a failure only when no stream exists yet; a running stream
    // keeps recording.
    if (info == nullptr || info->default_sink_name == nullptr ||
        info->default_sink_name[0] == '\0') {
        if (capture->m_stream == nullptr)
            capture->Fail("the sound server has no output to listen to");
        return;
    }
    // What an output plays is recorded from a source named after the sink plus ".monitor": sink
    // "speakers" gives "speakers.monitor".
    const std::string source = std::string(info->default_sink_name) + ".monitor";
    // With the same source and a live stream there is nothing to do, so repeated server events do
    // not restart recording.
    if (source != capture->m_source || capture->m_stream == nullptr)
        capture->Record(source);
}

// Replaces any current stream. m_streamWasReady lets OnStreamState tell a failed start from a lost
// output.
void PulseCapture::Record(const std::string& source) {
    DropStream();
    m_source = source;
    m_streamWasReady = false;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(m_sampleRate), 1};
    m_stream = pa_stream_new(m_context, "music levels", &spec, nullptr);
    if (m_stream == nullptr) {
        Fail("cannot record from the sound server: " + ContextError(m_context));
        return;
    }
    pa_stream_set_state_callback(m_stream, &PulseCapture::OnStreamState, this);
    pa_stream_set_read_callback(m_stream, &PulseCapture::OnStreamRead, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    // With the companion's hop of 500 frames, fragsize asks for 2000 bytes per read, about 10 ms
    // at 48000 Hz; maxlength -1 leaves the server's default.
    attributes.fragsize = static_cast<uint32_t>(m_fragmentFrames * sizeof(float));
    // DONT_MOVE stops the server from moving the stream to another source; when the output is
    // lost, the stream ends and the new default is followed here instead. A paused capture starts
    // corked.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
                                                (m_running ? 0 : PA_STREAM_START_CORKED));
    if (pa_stream_connect_record(m_stream, source.c_str(), &attributes, flags) < 0)
        Fail("cannot record " + source + ": " + ContextError(m_context));
}

// Callbacks are cleared first, so disconnecting cannot call OnStreamState with a TERMINATED state
// that would request yet another stream.
void PulseCapture::DropStream() {
    if (m_stream == nullptr)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseCapture::OnStreamState(pa_stream* stream, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY: {
            capture->m_streamWasReady = true;
            // A pause asked for while connecting.
            pa_operation* op = pa_stream_cork(stream, capture->m_running ? 0 : 1, nullptr, nullptr);
            if (op != nullptr)
                pa_operation_unref(op);
            if (capture->m_callbacks.ready)
                capture->m_callbacks.ready(capture->m_source);
            break;
        }
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED: {
            // A stream that ends before it was ever ready means recording could not start, and
            // that is a failure.
            if (!capture->m_streamWasReady) {
                capture->Fail("cannot record " + capture->m_source + ": " +
                              ContextError(capture->m_context));
                break;
            }
            // The output went away: follow the server's default output, whichever it is now.
            capture->DropStream();
            pa_operation* op =
                pa_context_get_server_info(capture->m_context, &PulseCapture::OnServerInfo, self);
            if (op != nullptr)
                pa_operation_unref(op);
            break;
        }
        default:
            break;
    }
}

void PulseCapture::OnStreamRead(pa_stream* stream, std::size_t /*bytes*/, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    // Zeros reused to fill holes in chunks of at most 256 samples, so nothing is allocated on the
    // loop's thread.
    static constexpr float kSilence[256] = {};
    const void* data = nullptr;
    std::size_t length = 0;
    // Reads all that is available. Each peeked fragment is dropped before the next one is peeked,
    // and a failed peek or an empty fragment ends this call.
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &length) < 0 || length == 0)
            return;
        // The stream is mono, so frames equal floats.
        const std::size_t frames = length / sizeof(float);
        if (data != nullptr) {
            capture->m_callbacks.samples(std::span(static_cast<const float*>(data), frames));
        } else {
            // A hole in the recording: silence of the same length.
            for (std::size_t left = frames; left > 0;) {
                const std::size_t n = std::min<std::size_t>(left, std::size(kSilence));
                capture->m_callbacks.samples(std::span(kSilence, n));
                left -= n;
            }
        }
        pa_stream_drop(stream);
    }
}

}  // namespace ravo::audio
