// The system build: microphone and monitor (side tone) through the ALSA mixer of the
// headset's USB sound card, the equaliser as a PipeWire filter-chain. The card is the one whose
// USB ID is the headset's; RAVO_TKL_ALSA_CTL names another control device (a test setup).
#include "devices/headset/soundlib/AudioBackend.h"
#include "devices/headset/soundlib/EqChain.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace osconf {

namespace {

// This is compared as text with the first line of each card's usbid file.
constexpr const char* kHeadsetUsbId = "0c76:1630";
// These ids are handed out in the device lists. Read and Write use them to choose the output side
// (equaliser) or the microphone side.
constexpr int kRenderId = 1;
constexpr int kCaptureId = 2;

// A card without a usbid file, for example one that is not USB, reads as an empty string and so
// never matches.
std::string CardUsbId(int card) {
    std::ifstream file("/proc/asound/card" + std::to_string(card) + "/usbid");
    std::string id;
    std::getline(file, id);
    return id;
}

// The control device of the headset's card, or empty when none is plugged.
std::string FindHeadsetControl() {
    // A non-empty override wins over the card search; an empty variable counts as unset.
    if (const char* forced = std::getenv("RAVO_TKL_ALSA_CTL"); forced && *forced)
        return forced;
    int card = -1;
    // snd_card_next steps up from -1 and yields -1 after the last card, which ends the loop. The
    // first matching card wins; for example, card 2 gives "hw:2".
    while (snd_card_next(&card) == 0 && card >= 0) {
        if (CardUsbId(card) == kHeadsetUsbId)
            return "hw:" + std::to_string(card);
    }
    return {};
}

bool NameHas(snd_mixer_elem_t* elem, const char* word) {
    const char* name = snd_mixer_selem_get_name(elem);
    // This is a plain substring test, and a null name never matches.
    return name != nullptr && std::string_view(name).find(word) != std::string_view::npos;
}

// One side (capture or playback) of a mixer element.
struct Channel {
    snd_mixer_elem_t* elem = nullptr;
    bool capture = true;
    // The last scalar written and the raw value it became: read back as written while the
    // mixer still holds that raw value, so a coarse mixer does not make the setting drift.
    float lastScalar = -1;
    long lastRaw = -1;

    bool Range(long& min, long& max) const {
        const int r = capture ? snd_mixer_selem_get_capture_volume_range(elem, &min, &max)
                              : snd_mixer_selem_get_playback_volume_range(elem, &min, &max);
        // Requiring max > min also keeps the divisions by max - min below from dividing by zero.
        return r == 0 && max > min;
    }
    bool Raw(long& raw) const {
        // Only the front-left channel is read, while writes go to all channels.
        return (capture ? snd_mixer_selem_get_capture_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &raw)
                        : snd_mixer_selem_get_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT,
                                                              &raw)) == 0;
    }
    bool ReadScalar(float& scalar) const {
        long min = 0, max = 0, raw = 0;
        if (elem == nullptr || !Range(min, max) || !Raw(raw))
            return false;
        // The raw value is mapped linearly onto 0..1; for example, range 0..31 with raw 15 gives
        // about 0.484. While the mixer still holds the last raw value written, the exact scalar
        // that was written is returned instead.
        scalar = raw == lastRaw && lastScalar >= 0
                     ? lastScalar
                     : static_cast<float>(raw - min) / static_cast<float>(max - min);
        return true;
    }
    bool WriteScalar(float scalar) {
        long min = 0, max = 0;
        if (elem == nullptr || !std::isfinite(scalar) || !Range(min, max))
            return false;
        // Values are clamped to 0..1 and rounded to the nearest step; for example, 0.5 over 0..31
        // gives 15.5, which rounds to 16. The cache is updated only after the mixer accepts the
        // value.
        scalar = std::fmin(std::fmax(scalar, 0.0f), 1.0f);
        const long raw =
            min + std::lround(static_cast<double>(scalar) * static_cast<double>(max - min));
        const int r = capture ? snd_mixer_selem_set_capture_volume_all(elem, raw)
                              : snd_mixer_selem_set_playback_volume_all(elem, raw);
        if (r != 0)
            return false;
        lastScalar = scalar;
        lastRaw = raw;
        return true;
    }
    bool ReadMuted(bool& muted) const {
        int on = 1;
        if (elem == nullptr)
            return false;
        const bool has = capture ? snd_mixer_selem_has_capture_switch(elem)
                                 : snd_mixer_selem_has_playback_switch(elem);
        if (!has)
            return false;
        const int r =
            capture ? snd_mixer_selem_get_capture_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &on)
                    : snd_mixer_selem_get_playback_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &on);
        // In ALSA a switch is on when the channel is sounding, so 0 means muted. An element
        // without a switch fails instead of reporting unmuted.
        muted = on == 0;
        return r == 0;
    }
    bool WriteMuted(bool muted) {
        if (elem == nullptr)
            return false;
        const bool has = capture ? snd_mixer_selem_has_capture_switch(elem)
                                 : snd_mixer_selem_has_playback_switch(elem);
        if (!has)
            return false;
        return (capture ? snd_mixer_selem_set_capture_switch_all(elem, muted ? 0 : 1)
                        : snd_mixer_selem_set_playback_switch_all(elem, muted ? 0 : 1)) == 0;
    }
    bool ReadDb(float& db) const {
        long centi = 0;
        if (elem == nullptr)
            return false;
        const int r =
            capture ? snd_mixer_selem_get_capture_dB(elem, SND_MIXER_SCHN_FRONT_LEFT, &centi)
                    : snd_mixer_selem_get_playback_dB(elem, SND_MIXER_SCHN_FRONT_LEFT, &centi);
        // ALSA gives decibels in hundredths; for example, -1250 becomes -12.5.
        db = static_cast<float>(centi) / 100.0f;
        return r == 0;
    }
    bool WriteDb(float db) {
        if (elem == nullptr || !std::isfinite(db))
            return false;
        // The value is sent in hundredths of a decibel; for example, -12.5 dB is sent as -1250.
        const long centi = std::lround(static_cast<double>(db) * 100.0);
        return (capture ? snd_mixer_selem_set_capture_dB_all(elem, centi, 0)
                        : snd_mixer_selem_set_playback_dB_all(elem, centi, 0)) == 0;
    }
};

class AlsaBackend : public AudioBackend {
public:
    ~AlsaBackend() override { Close(); }

    bool Init() override {
        // Closing first lets Init run again, as Devices does when the card changes. The equaliser
        // is loaded even when no headset is present.
        Close();
        m_control = FindHeadsetControl();
        m_eq.Load();
        // No headset card is not a failure: the device lists are just empty.
        if (m_control.empty())
            return true;
        if (snd_mixer_open(&m_mixer, 0) < 0)
            return false;
        if (snd_mixer_attach(m_mixer, m_control.c_str()) < 0 ||
            snd_mixer_selem_register(m_mixer, nullptr, nullptr) < 0 ||
            snd_mixer_load(m_mixer) < 0) {
            // Any failure after snd_mixer_open closes the mixer again, so m_mixer is null and
            // every Read and Write fails.
            Close();
            return false;
        }
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(m_mixer); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e))
                continue;
            // The microphone is the first active element with a capture volume. A later element is
            // taken only when its name has "Mic" and the current one's does not. The monitor is
            // the last active playback element whose name has "Mic" or "Sidetone".
            if (snd_mixer_selem_has_capture_volume(e) &&
                (m_mic.elem == nullptr || (NameHas(e, "Mic") && !NameHas(m_mic.elem, "Mic"))))
                m_mic.elem = e;
            // A USB headset's side tone is the microphone's playback control.
            if (snd_mixer_selem_has_playback_volume(e) &&
                (NameHas(e, "Mic") || NameHas(e, "Sidetone")))
                m_monitor.elem = e;
        }
        // Close resets m_monitor to a default Channel, which is a capture side, so it is set back
        // to the playback side here.
        m_monitor.capture = false;
        return true;
    }

    std::vector<OsConfDevice> Devices(int flow) override {
        // The list is made when a headset arrives: its card may have come or gone since.
        if (flow == OSCONF_FLOW_RENDER && !StillCurrent())
            Init();
        if (m_mixer == nullptr)
            return {};
        if (flow == OSCONF_FLOW_RENDER)
            return {{kRenderId, OSCONF_TYPE_HEADPHONES, 0, OSCONF_STATE_ACTIVE}};
        if (m_mic.elem == nullptr)
            return {};
        return {{kCaptureId, OSCONF_TYPE_MICROPHONE, 0, OSCONF_STATE_ACTIVE}};
    }

    bool Read(const OsConfDevice& device, std::string_view name, std::string& text) override {
        if (m_mixer == nullptr || HasNoLinuxBackend(name))
            return false;
        // Pending mixer events are handled first, so values changed elsewhere are read fresh.
        snd_mixer_handle_events(m_mixer);
        if (name == "GetSupportFeature") {
            text = kNoFeatures;
            return true;
        }
        if (device.id == kRenderId)
            return ReadRender(name, text);
        if (device.id != kCaptureId)
            return false;
        float f = 0;
        bool muted = false;
        if (name == "MuteControl" && m_mic.ReadMuted(muted))
            return Text(text, muted ? 1 : 0);
        if (name == "VolumeScalarControl" && m_mic.ReadScalar(f))
            return Text(text, f);
        if (name == "VolumeControl" && m_mic.ReadDb(f))
            return Text(text, f);
        long min = 0, max = 0;
        // This reports the raw maximum of the monitor's range, and it is asked of the capture
        // device.
        if (name == "GetAAMaxVol" && m_monitor.elem != nullptr && m_monitor.Range(min, max))
            return Text(text, static_cast<int>(max));
        if (name == "AAMuteControl" && m_monitor.ReadMuted(muted))
            return Text(text, muted ? 1 : 0);
        if (name == "AAVolumeScalarControl" && m_monitor.ReadScalar(f))
            return Text(text, f);
        if (name == "AAVolumeControl" && m_monitor.ReadDb(f))
            return Text(text, f);
        return false;
    }

    bool Write(const OsConfDevice& device, std::string_view name, uint32_t bits,
               const void*) override {
        if (m_mixer == nullptr || HasNoLinuxBackend(name))
            return false;
        // Integer properties use the bits as a signed value; float properties are reinterpreted
        // through AsFloat.
        const auto value = static_cast<int32_t>(bits);
        if (device.id == kRenderId) {
            if (name == "Enable_EQ_GFX") {
                m_eq.SetEnabled(value != 0);
                // An equaliser write succeeds only when the chain is stored as well.
                return m_eq.Store();
            }
            if (const int band = EqBand(name); band >= 0) {
                m_eq.SetGain(band, value);
                return m_eq.Store();
            }
            return false;
        }
        if (device.id != kCaptureId)
            return false;
        if (name == "MuteControl")
            return m_mic.WriteMuted(value != 0);
        if (name == "VolumeScalarControl")
            return m_mic.WriteScalar(AsFloat(bits));
        if (name == "VolumeControl")
            return m_mic.WriteDb(AsFloat(bits));
        if (name == "AAMuteControl")
            return m_monitor.WriteMuted(value != 0);
        if (name == "AAVolumeScalarControl")
            return m_monitor.WriteScalar(AsFloat(bits));
        if (name == "AAVolumeControl")
            return m_monitor.WriteDb(AsFloat(bits));
        return false;
    }

private:
    bool StillCurrent() {
        // A different card, or a headset that appeared or vanished, counts as stale. Without a
        // mixer the state is current only while there is still no headset. Otherwise an error from
        // event handling, such as after an unplug, also counts as stale.
        if (FindHeadsetControl() != m_control)
            return false;
        return m_mixer == nullptr ? m_control.empty() : snd_mixer_handle_events(m_mixer) >= 0;
    }
    bool ReadRender(std::string_view name, std::string& text) {
        if (name == "Enable_EQ_GFX")
            return Text(text, m_eq.Enabled() ? 1 : 0);
        // Band gains can be read only while the equaliser is enabled; otherwise the read fails.
        if (const int band = EqBand(name); band >= 0 && m_eq.Enabled())
            return Text(text, m_eq.Gain(band));
        return false;
    }
    static bool Text(std::string& text, int value) {
        text = std::to_string(value);
        return true;
    }
    static bool Text(std::string& text, float value) {
        char buffer[32];
        // %g gives up to six significant digits; for example, 15/31 prints as 0.483871.
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
        text = buffer;
        return true;
    }
    void Close() {
        if (m_mixer != nullptr)
            snd_mixer_close(m_mixer);
        m_mixer = nullptr;
        // Resetting the channels drops their element pointers and the cached last-written scalars.
        m_mic = Channel{};
        m_monitor = Channel{};
    }

    std::string m_control;
    snd_mixer_t* m_mixer = nullptr;
    Channel m_mic;
    Channel m_monitor{nullptr, false};
    EqChain m_eq;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeBackend() {
    return std::make_unique<AlsaBackend>();
}

}  // namespace osconf
