/*
 * Does the analyzer's numeric work. The constructor computes the Hann window, the reference power
 * and each band's FFT bin range once. Take fills the current 500-sample hop. Analyse slides that
 * hop into the 4096-sample history, windows it, runs the FFTW plan and turns each band's strongest
 * bin into a level. Feed calls Analyse only when a hop is full.
 */
#include "companion/LevelAnalyzer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace ravo::audio {

namespace {

// 48000 / 4096 is about 11.72 Hz, the spacing of the FFT bins.
constexpr double kBinHz =
    static_cast<double>(LevelAnalyzer::kSampleRate) / static_cast<double>(LevelAnalyzer::kFftSize);
// A full-scale sine's mean square.
constexpr double kFullScaleMeanSquare = 0.5;

// Maps a power ratio to 0..2000 over 60 dB. A ratio of 0.01 is -20 dB and gives 2000 × 40 / 60 ≈
// 1333. Ratios at or below 1e-6, and NaN, give 0; ratios above 1 clamp to 2000.
int32_t LevelOfRatio(double powerRatio) {
    constexpr double kFloor = 1e-6;  // -60 dB
    if (!(powerRatio > kFloor))
        return 0;
    const double db = 10.0 * std::log10(powerRatio);
    const double level = std::round(LevelAnalyzer::kFullScale * (db + LevelAnalyzer::kRangeDb) /
                                    LevelAnalyzer::kRangeDb);
    return static_cast<int32_t>(std::clamp(level, 0.0, double(LevelAnalyzer::kFullScale)));
}

}  // namespace

// Bands split 40..16000 Hz geometrically: band b starts at 40 × 400^(b/100). So BandLowHz(100),
// the top of band 99, is 16000 Hz, and each band is about 6 % wider than the one before.
double LevelAnalyzer::BandLowHz(std::size_t band) {
    return kLowestHz * std::pow(kHighestHz / kLowestHz, double(band) / double(kBands));
}

double LevelAnalyzer::BandHighHz(std::size_t band) {
    return BandLowHz(band + 1);
}

// Compares magnitudes because block values alternate in sign; on a tie, the lower band is kept.
int LevelAnalyzer::PeakBand(const Block& block) {
    int peak = -1;
    int32_t highest = 0;
    for (std::size_t band = 0; band < kBands; ++band) {
        const int32_t value = std::abs(block[PlaceOfBand(band)]);
        if (value > highest) {
            highest = value;
            peak = static_cast<int>(band);
        }
    }
    return peak;
}

LevelAnalyzer::LevelAnalyzer()
    : m_history(fftwf_alloc_real(kFftSize)),
      m_frame(fftwf_alloc_real(kFftSize)),
      m_spectrum(fftwf_alloc_complex(kFftSize / 2 + 1)) {
    if (m_history == nullptr || m_frame == nullptr || m_spectrum == nullptr)
        throw std::bad_alloc();
    std::fill_n(m_history, kFftSize, 0.0f);
    std::fill_n(m_frame, kFftSize, 0.0f);
    // Estimated, not measured: measuring would overwrite the buffers and take seconds.
    m_plan = fftwf_plan_dft_r2c_1d(static_cast<int>(kFftSize), m_frame,
                                   static_cast<fftwf_complex*>(m_spectrum), FFTW_ESTIMATE);
    if (m_plan == nullptr)
        throw std::bad_alloc();

    // The periodic Hann window sums to 2048. A full-scale sine on a bin gives that bin magnitude
    // sum/2, which is why the reference power is (sum/2)².
    double windowSum = 0.0;
    for (std::size_t i = 0; i < kFftSize; ++i) {
        m_window[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(kFftSize)));
        windowSum += m_window[i];
    }
    m_referencePower = (windowSum / 2.0) * (windowSum / 2.0);

    const double lastBin = double(kFftSize / 2);
    for (std::size_t band = 0; band < kBands; ++band) {
        double first = std::ceil(BandLowHz(band) / kBinHz);
        double last = std::ceil(BandHighHz(band) / kBinHz) - 1.0;
        // Band 0 spans about 40 to 42.5 Hz, so first = ceil(3.41) = 4 and last = ceil(3.62) - 1 =
        // 3. It therefore takes bin round(41.2 / 11.72) = 4.
        if (first > last) {
            // Narrower than a bin: the bin nearest to the band's centre.
            first = last = std::round(std::sqrt(BandLowHz(band) * BandHighHz(band)) / kBinHz);
        }
        // Clamped to 1..2048, so the DC bin 0 is never read and no index passes the last of the
        // 2049 bins.
        m_firstBin[band] = static_cast<uint16_t>(std::clamp(first, 1.0, lastBin));
        m_lastBin[band] = static_cast<uint16_t>(std::clamp(last, 1.0, lastBin));
    }
}

LevelAnalyzer::~LevelAnalyzer() {
    fftwf_destroy_plan(static_cast<fftwf_plan>(m_plan));
    fftwf_free(m_spectrum);
    fftwf_free(m_frame);
    fftwf_free(m_history);
}

// A full hop is cleared only here, so m_pending == kHop stays visible to Feed until the next Take.
std::size_t LevelAnalyzer::Take(std::span<const float> samples) {
    if (m_pending == kHop)
        m_pending = 0;
    const std::size_t count = std::min(samples.size(), kHop - m_pending);
    for (std::size_t i = 0; i < count; ++i) {
        // A broken sample would poison the spectrum for a whole window.
        m_incoming[m_pending + i] = std::isfinite(samples[i]) ? samples[i] : 0.0f;
    }
    m_pending += count;
    return count;
}

void LevelAnalyzer::Analyse() {
    // Shifting by one hop drops the oldest samples. Each FFT sees the last 4096 samples, 3596 of
    // them shared with the frame before.
    std::memmove(m_history, m_history + kHop, (kFftSize - kHop) * sizeof(float));
    std::copy(m_incoming.begin(), m_incoming.end(), m_history + (kFftSize - kHop));

    double energy = 0.0;
    for (const float s : m_incoming)
        energy += double(s) * double(s);
    // The hop's mean square is divided by a full-scale sine's 0.5, so a full-scale sine gives
    // ratio 1 and level 2000.
    m_loudness = LevelOfRatio(energy / double(kHop) / kFullScaleMeanSquare);

    for (std::size_t i = 0; i < kFftSize; ++i)
        m_frame[i] = m_history[i] * m_window[i];
    fftwf_execute(static_cast<fftwf_plan>(m_plan));

    const auto* bins = static_cast<const fftwf_complex*>(m_spectrum);
    for (std::size_t band = 0; band < kBands; ++band) {
        double peak = 0.0;
        for (std::size_t bin = m_firstBin[band]; bin <= m_lastBin[band]; ++bin) {
            const double power =
                double(bins[bin][0]) * bins[bin][0] + double(bins[bin][1]) * bins[bin][1];
            peak = std::max(peak, power);
        }
        m_levels[band] = LevelOfRatio(peak / m_referencePower);
        // For example, level 1600 is written as +600 in one block and -600 in the next.
        m_block[PlaceOfBand(band)] = m_sign * m_levels[band] * kBlockNumerator / kBlockDenominator;
    }
    m_sign = -m_sign;
}

}  // namespace ravo::audio
