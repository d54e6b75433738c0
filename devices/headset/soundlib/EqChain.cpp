/*
 * Turns ten band gains into a PipeWire filter-chain drop-in, writes it to the user's configuration
 * directory or deletes it, and reads the gains back. Store renders m_gains through ConfigText to
 * ConfigPath, or removes the file when disabled. Load rebuilds m_gains by finding each "Gain" =
 * entry in turn, so it only works while ConfigText keeps one such entry per band, in band order.
 */
#include "devices/headset/soundlib/EqChain.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace osconf {

const std::array<int, EqChain::kBands>& EqChain::Frequencies() {
    static const std::array<int, kBands> kHz = {31,   62,   125,  250,  500,
                                                1000, 2000, 4000, 8000, 16000};
    return kHz;
}

std::string EqChain::ConfigText(const std::array<int, kBands>& gains) {
    std::ostringstream out;
    out << "# Written by the RAVO TKL RGB headset page: its ten-band equaliser.\n"
           "context.modules = [\n"
           "  { name = libpipewire-module-filter-chain\n"
           "    args = {\n"
           "      node.description = \"RAVO TKL RGB headset equaliser\"\n"
           "      media.name = \"RAVO TKL RGB headset equaliser\"\n"
           "      filter.graph = {\n"
           "        nodes = [\n";
    // Gains go into the text as plain integers, one per band in band order, which is the layout
    // Load's search expects.
    for (int i = 0; i < kBands; ++i) {
        out << "          { type = builtin name = band" << i + 1
            << " label = bq_peaking control = { \"Freq\" = "
            << Frequencies()[static_cast<size_t>(i)]
            << " \"Q\" = 1.414 \"Gain\" = " << gains[static_cast<size_t>(i)] << " } }\n";
    }
    out << "        ]\n        links = [\n";
    // i runs from 1 to 9, giving nine links from band1 to band2 up to band9 to band10, so the
    // bands form one series chain.
    for (int i = 1; i < kBands; ++i)
        out << "          { output = \"band" << i << ":Out\" input = \"band" << i + 1
            << ":In\" }\n";
    out << "        ]\n      }\n"
           "      audio.channels = 2\n"
           "      audio.position = [ FL FR ]\n"
           "      capture.props = { node.name = \"ravo_tkl_headset_eq\" media.class = Audio/Sink "
           "}\n"
           "      playback.props = { node.name = \"ravo_tkl_headset_eq.output\" "
           "node.passive = true }\n"
           "    }\n  }\n]\n";
    return out.str();
}

std::string EqChain::ConfigPath() {
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored. With neither variable set, the empty result makes
    // both Load and Store return false.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.config";
    else
        return {};
    return base + "/pipewire/filter-chain.conf.d/ravo-tkl-headset-eq.conf";
}

bool EqChain::Load() {
    const std::filesystem::path path = ConfigPath();
    std::error_code error;
    // A missing file, or one whose existence cannot be checked, counts as disabled and returns
    // true; only an empty path fails here.
    if (path.empty() || !std::filesystem::exists(path, error)) {
        m_enabled = false;
        return !path.empty();
    }
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    if (!file)
        return false;
    const std::string content = text.str();
    constexpr std::string_view kGain = "\"Gain\" = ";
    std::array<int, kBands> gains{};
    size_t at = 0;
    // Each search starts just past the previous match, so gains are taken in file order. atoi
    // reads the text after the key, turning "-3 }" into -3.
    for (int i = 0; i < kBands; ++i) {
        at = content.find(kGain, at);
        if (at == std::string::npos)
            return false;
        at += kGain.size();
        gains[static_cast<size_t>(i)] = std::atoi(content.c_str() + at);
    }
    // The object changes only after all ten gains were found; an early return leaves the old gains
    // and flag as they were.
    m_gains = gains;
    m_enabled = true;
    return true;
}

bool EqChain::Store() const {
    const std::filesystem::path path = ConfigPath();
    if (path.empty())
        return false;
    std::error_code error;
    if (!m_enabled) {
        std::filesystem::remove(path, error);
        return !error;
    }
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return false;
    // Whole or not at all: the service may read it at any time.
    std::filesystem::path temporary = path;
    // The temporary file sits in the same directory, so the rename swaps in the finished file in
    // one step.
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << ConfigText(m_gains);
        file.flush();
        if (!file)
            return false;
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace osconf
