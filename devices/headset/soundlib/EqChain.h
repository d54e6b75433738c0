#pragma once

// The equaliser as a PipeWire filter-chain: ten peaking bands in a virtual sink, written as a
// drop-in of the filter-chain service's configuration.

#include <array>
#include <string>

namespace osconf {

class EqChain {
public:
    static constexpr int kBands = 10;

    // Centre frequencies of the ten bands, in Hz.
    static const std::array<int, kBands>& Frequencies();
    // The configuration text for the gains (dB), one peaking filter per band.
    static std::string ConfigText(const std::array<int, kBands>& gains);
    // $XDG_CONFIG_HOME (or ~/.config) + "/pipewire/filter-chain.conf.d/ravo-tkl-headset-eq.conf".
    static std::string ConfigPath();

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool Enabled() const { return m_enabled; }
    void SetGain(int band, int gain) { m_gains[static_cast<size_t>(band)] = gain; }
    int Gain(int band) const { return m_gains[static_cast<size_t>(band)]; }
    // Writes the file (enabled) or removes it (disabled); false when the file system refused.
    bool Store() const;
    // The equaliser as the file on disk has it (absent: disabled); false when unreadable.
    bool Load();

private:
    bool m_enabled = false;
    std::array<int, kBands> m_gains{};
};

}  // namespace osconf
