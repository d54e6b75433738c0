/*
 * Loads the headset's audio library with dlopen, resolves its exports into function pointers, and
 * wraps the library's one generic property call in typed reads and writes. Load must succeed
 * before Initialise and SelectDevices do anything. SelectDevices rebuilds the library's device
 * list, keeps one render record and one capture record, and reads each one's feature words through
 * ReadText. Every read and write runs the resolved property function against the record stored for
 * the requested flow, using the fixed exchange areas in m_buffers, which are cleared before each
 * use. A missing library, export or device makes each call return false or an empty optional.
 */
#include "devices/headset/page/HeadsetAudio.h"

#include "profile/DataFolders.h"

#include <QLoggingCategory>
#include <QStringList>

#include <dlfcn.h>

#include <cmath>
#include <cstring>

namespace ravo {

Q_DECLARE_LOGGING_CATEGORY(lcDevices)

namespace {

// Looks up one export and casts it to the pointer type of `fn`. On a miss it writes the missing
// name into `error`, so the short-circuit chain in Load leaves the first absent export named
// there.
template <class Fn>
bool Resolve(void* handle, const char* name, Fn& fn, QString& error) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (fn == nullptr)
        error = QStringLiteral("the audio library has no %1").arg(QLatin1String(name));
    return fn != nullptr;
}

}  // namespace

HeadsetAudio::~HeadsetAudio() {
    // The library stays loaded for the program's life: its threads and callbacks may outlive us.
}

QString HeadsetAudio::LibraryPath() {
    // An environment override takes precedence over the installed copy. An empty variable counts
    // as unset.
    const QString forced = qEnvironmentVariable("RAVO_TKL_AUDIO_LIB");
    if (!forced.isEmpty())
        return forced;
    return ProgramFilesFolder() + QStringLiteral("SDK/osConfLib.so");
}

bool HeadsetAudio::Load(const QString& path) {
    // Once a handle is held, Load does nothing more, so the shared instance can be asked again by
    // each page.
    if (m_handle != nullptr)
        return true;
    // RTLD_NOW binds all of the library's symbols here, so unresolvable dependencies fail at load
    // time rather than on first call. RTLD_LOCAL keeps its symbols out of the global namespace.
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror can return null, and the path is reported instead in that case.
        const char* why = dlerror();
        m_error = QStringLiteral("audio library not loaded: %1")
                      .arg(why ? QString::fromLocal8Bit(why) : path);
        qCWarning(lcDevices) << m_error;
        return false;
    }
    // The remaining exports are looked up too, as the library offers them, but never called.
    void* unused = nullptr;
    // The && chain stops at the first missing export, so m_error names only that one. The first
    // five pointers are kept. The rest only prove the export exists and are written into the same
    // throwaway `unused`.
    const bool ok = Resolve(handle, "ConfLibInit", m_init, m_error) &&
                    Resolve(handle, "CreateDeviceList", m_createList, m_error) &&
                    Resolve(handle, "GetDeviceCount", m_count, m_error) &&
                    Resolve(handle, "GetDeviceById", m_byId, m_error) &&
                    Resolve(handle, "PropertyControl", m_property, m_error) &&
                    Resolve(handle, "RegisterCallbackFunction", unused, m_error) &&
                    Resolve(handle, "ConfLibUnInit", unused, m_error) &&
                    Resolve(handle, "ShowAsioPanel", unused, m_error) &&
                    Resolve(handle, "PlayTestSound", unused, m_error) &&
                    Resolve(handle, "StopTestSound", unused, m_error) &&
                    Resolve(handle, "CloseTestSound", unused, m_error);
    // The handle is closed and m_handle stays null, so Loaded() stays false and a later Load tries
    // again. Clearing m_property makes ReadText and Write return early.
    if (!ok) {
        qCWarning(lcDevices) << m_error;
        dlclose(handle);
        m_property = nullptr;
        return false;
    }
    m_handle = handle;
    return true;
}

bool HeadsetAudio::Initialise() {
    // A library that is not loaded counts as a refusal. A zero return from the init export means
    // success.
    return m_handle != nullptr && m_init() == 0;
}

// Walks indices 0..count-1 of `flow` and returns the first record whose lookup succeeds with the
// wanted type. A negative `state` accepts any state. The features stay zero here and are filled by
// ReadFeatures.
std::optional<HeadsetAudio::Device> HeadsetAudio::Pick(int flow, int type, int state, int count) {
    for (int i = 0; i < count; ++i) {
        OsConfDevice record{};
        if (m_byId(flow, i, &record) == 0 && record.type == type &&
            (state < 0 || record.state == state))
            return Device{true, record, {}};
    }
    return std::nullopt;
}

// Features are cleared first, so a failed or short answer leaves all three words zero. Microphones
// are asked through the capture flow and anything else through render. ReadText queries whichever
// device is stored for that flow.
void HeadsetAudio::ReadFeatures(Device& device, bool* featuresOk) {
    device.features = {};
    const std::optional<QString> answer = ReadText(
        device.record.type == OSCONF_TYPE_MICROPHONE ? kCapture : kRender, "GetSupportFeature");
    const QStringList items = answer ? answer->split(QLatin1Char(',')) : QStringList();
    // The answer must be a comma list of at least seven items. Items 0, 4 and 6 become the three
    // words, so "3,0,0,0,5,0,9" gives {3, 5, 9}. A shorter list clears `featuresOk` but does not
    // fail the selection.
    if (items.size() < 7) {
        if (featuresOk)
            *featuresOk = false;
        return;
    }
    device.features = {items[0].trimmed().toUInt(), items[4].trimmed().toUInt(),
                       items[6].trimmed().toUInt()};
}

bool HeadsetAudio::SelectDevices(bool* featuresOk) {
    // Only ReadFeatures may clear this afterwards, so the caller sees false if either device's
    // answer was short.
    if (featuresOk)
        *featuresOk = true;
    // Both choices are reset before anything can fail, so a false return leaves no device from an
    // earlier call.
    m_render = Device{};
    m_capture = Device{};
    if (m_handle == nullptr)
        return false;
    m_createList();
    int renders = 0;
    if (m_count(kRender, &renders) != 0 || renders < 1)
        return false;
    // Render types are tried in this order, against active devices only, and the first type with a
    // match wins. If none matches, m_render stays absent yet the method still returns true, so
    // callers must check DeviceOf(kRender).present.
    for (int type : {1, 12, 7, 4}) {
        if (auto d = Pick(kRender, type, OSCONF_STATE_ACTIVE, renders)) {
            m_render = *d;
            break;
        }
    }
    int captures = 0;
    // A failed capture count is not an error. The microphone is optional, and any state is
    // accepted for it.
    if (m_count(kCapture, &captures) == 0) {
        if (auto d = Pick(kCapture, OSCONF_TYPE_MICROPHONE, -1, captures))
            m_capture = *d;
    }
    if (m_capture.present)
        ReadFeatures(m_capture, featuresOk);
    if (m_render.present)
        ReadFeatures(m_render, featuresOk);
    return true;
}

std::optional<QString> HeadsetAudio::ReadText(Flow flow, const char* name) {
    const Device& device = DeviceOf(flow);
    if (m_property == nullptr || !device.present)
        return std::nullopt;
    // m_buffers[2] is the get-value area. Zeroing it means a shorter answer cannot carry bytes
    // left over from an earlier read.
    auto& value = m_buffers[2];
    value.fill(0);
    // Reads pass no extra block. Any non-zero status counts as no answer.
    if (m_property(device.record, name, value.data(), nullptr, OSCONF_READ) != 0)
        return std::nullopt;
    // The last byte is forced to NUL, so an answer that fills the whole area still yields a
    // terminated string.
    value.back() = '\0';
    return QString::fromUtf8(value.data());
}

std::optional<double> HeadsetAudio::ReadNumber(Flow flow, const char* name) {
    const std::optional<QString> text = ReadText(flow, name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Text such as " 0.5" parses to 0.5. Non-numeric text, NaN and infinities all read as absent.
    const double value = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool HeadsetAudio::Write(Flow flow, const char* name, uint32_t bits, const int32_t* extra,
                         size_t extraCount) {
    const Device& device = DeviceOf(flow);
    if (m_property == nullptr || !device.present)
        return false;
    auto& value = m_buffers[0];
    auto& extraBuffer = m_buffers[1];
    value.fill(0);
    extraBuffer.fill(0);
    // The 32-bit pattern goes into the first four bytes of the zeroed value area, so ints and
    // floats share this one path.
    std::memcpy(value.data(), &bits, sizeof bits);
    // The count is capped at what the extra area holds, so a longer array is truncated.
    extraCount = std::min(extraCount, extraBuffer.size() / sizeof(int32_t));
    if (extra != nullptr)
        std::memcpy(extraBuffer.data(), extra, extraCount * sizeof(int32_t));
    // With no extras, the library receives a null extra pointer rather than the zeroed area.
    return m_property(device.record, name, value.data(),
                      extra != nullptr ? extraBuffer.data() : nullptr, OSCONF_WRITE) == 0;
}

bool HeadsetAudio::WriteInt(Flow flow, const char* name, int32_t value) {
    // A negative value keeps its two's-complement bits through the cast, so -1 goes out as
    // 0xFFFFFFFF.
    return Write(flow, name, static_cast<uint32_t>(value), nullptr, 0);
}

bool HeadsetAudio::WriteIntWithExtra(Flow flow, const char* name, int32_t value,
                                     const int32_t* extra, size_t extraCount) {
    return Write(flow, name, static_cast<uint32_t>(value), extra, extraCount);
}

bool HeadsetAudio::WriteFloat(Flow flow, const char* name, float value, const int32_t* extra,
                              size_t extraCount) {
    uint32_t bits = 0;
    // The float's bit pattern is sent, not a converted integer, so 0.45f arrives as its IEEE
    // single-precision bits.
    std::memcpy(&bits, &value, sizeof bits);
    return Write(flow, name, bits, extra, extraCount);
}

int HeadsetAudio::ScalarToPercent(double scalar) {
    // NaN and infinities give 0. Otherwise the scalar is clamped to 0..1 and rounded half away
    // from zero: 0.125 gives 12.5, which rounds to 13, and 1.7 clamps to 100.
    if (!std::isfinite(scalar))
        return 0;
    return static_cast<int>(std::lround(std::clamp(scalar, 0.0, 1.0) * 100.0));
}

}  // namespace ravo
