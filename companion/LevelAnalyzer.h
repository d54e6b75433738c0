#pragma once

// Turns the recorded sound into the level block the program's music mode reads. The sound is
// measured in kBands bands, logarithmically spaced from kLowestHz to kHighestHz, each band the
// peak of its FFT bins on a 60 dB scale (0 at -60 dB or less, kFullScale for a full-scale sine,
// clamped there). One block per kHop samples: with kSampleRate that is 96 blocks a second, three
// for every step of the music effect.
//
// How the program reads a block fixes its layout: its level j is the running mean of how much
// places 5j..5j+3 changed since the block before (place 5j+4 and places 125 on are not read).
// So band b goes to place PlaceOfBand(b), four bands per level, and every band's value changes
// sign from one block to the next with a magnitude of 3/8 of its level: the change the program
// sees is then the sum of two such magnitudes, and its level j settles at the mean of its four
// bands' levels, on the same 0..2000 scale, whether the sound moves or holds a note.
//
// Plain C++ over FFTW: the buffers and the plan are made once; Feed allocates nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ravo::audio {

class LevelAnalyzer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr std::size_t kFftSize = 4096;
    static constexpr std::size_t kHop = 500;
    static constexpr std::size_t kBlockValues = 500;
    static constexpr std::size_t kBands = 100;
    static constexpr double kLowestHz = 40.0;
    static constexpr double kHighestHz = 16000.0;
    static constexpr int32_t kFullScale = 2000;
    static constexpr double kRangeDb = 60.0;

    // Block value = sign × level × kBlockNumerator / kBlockDenominator.
    static constexpr int32_t kBlockNumerator = 3;
    static constexpr int32_t kBlockDenominator = 8;

    using Block = std::array<int32_t, kBlockValues>;
    using Levels = std::array<int32_t, kBands>;

    static constexpr std::size_t PlaceOfBand(std::size_t band) { return 5 * (band / 4) + band % 4; }

    LevelAnalyzer();
    ~LevelAnalyzer();
    LevelAnalyzer(const LevelAnalyzer&) = delete;
    LevelAnalyzer& operator=(const LevelAnalyzer&) = delete;

    // Takes mono samples (full scale ±1); calls onBlock(const Block&, int32_t loudness) for every
    // kHop samples completed. Loudness is the last kHop samples' RMS on the same scale as the
    // bands. The block reference is valid only during the call.
    template <class OnBlock>
    void Feed(std::span<const float> samples, OnBlock&& onBlock) {
        while (!samples.empty()) {
            const std::size_t taken = Take(samples);
            samples = samples.subspan(taken);
            if (m_pending == kHop) {
                Analyse();
                onBlock(static_cast<const Block&>(m_block), m_loudness);
            }
        }
    }

    // Frequency range of band `band`, in Hz.
    static double BandLowHz(std::size_t band);
    static double BandHighHz(std::size_t band);
    // The band with the highest level in a block, or -1 when every band is 0.
    static int PeakBand(const Block& block);
    // The band levels of the last block.
    const Levels& LastLevels() const { return m_levels; }

private:
    std::size_t Take(std::span<const float> samples);
    void Analyse();

    float* m_history;  // the last kFftSize samples, oldest first
    float* m_frame;    // the windowed copy the FFT reads
    void* m_spectrum;  // kFftSize / 2 + 1 complex bins
    void* m_plan;
    std::array<float, kFftSize> m_window{};
    std::array<float, kHop> m_incoming{};  // samples of the block being filled
    std::array<uint16_t, kBands> m_firstBin{};
    std::array<uint16_t, kBands> m_lastBin{};
    std::size_t m_pending = 0;      // samples in m_incoming
    double m_referencePower = 1.0;  // a full-scale sine's peak bin
    Levels m_levels{};
    Block m_block{};
    int32_t m_sign = 1;
    int32_t m_loudness = 0;
};

}  // namespace ravo::audio
