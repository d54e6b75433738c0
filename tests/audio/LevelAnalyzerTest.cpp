// The companion's measurement on generated samples: where a tone lands, what silence and
// overload give, the block's layout and pace, and that a block costs no allocation.
#include "audio/LevelAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace ravo::audio {
namespace {

using Block = LevelAnalyzer::Block;
constexpr double kBinHz = double(LevelAnalyzer::kSampleRate) / double(LevelAnalyzer::kFftSize);

std::vector<float> Sine(double hz, double amplitude, std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) /
                                                    LevelAnalyzer::kSampleRate));
    return samples;
}

struct Fed {
    int blocks = 0;
    Block last{};
    int32_t loudness = -1;
};

// Enough samples for a full window and a few blocks after it.
constexpr std::size_t kSettled = LevelAnalyzer::kFftSize + 4 * LevelAnalyzer::kHop;

Fed FeedAll(LevelAnalyzer& analyzer, const std::vector<float>& samples) {
    Fed fed;
    analyzer.Feed(samples, [&](const Block& block, int32_t loudness) {
        ++fed.blocks;
        fed.last = block;
        fed.loudness = loudness;
    });
    return fed;
}

double BandCentre(int band) {
    return std::sqrt(LevelAnalyzer::BandLowHz(std::size_t(band)) *
                     LevelAnalyzer::BandHighHz(std::size_t(band)));
}

TEST(LevelAnalyzerTest, TheLoudestBandFollowsTheTonesFrequency) {
    int previousPeak = -1;
    for (const double hz : {60.0, 110.0, 440.0, 1000.0, 2500.0, 6000.0, 12000.0}) {
        SCOPED_TRACE(hz);
        LevelAnalyzer analyzer;
        const Fed fed = FeedAll(analyzer, Sine(hz, 0.5, kSettled));
        const int peak = LevelAnalyzer::PeakBand(fed.last);
        ASSERT_GE(peak, 0);
        // Within a bin's width (low bands are narrower than a bin) or a band's width.
        const double tolerance = std::max(kBinHz, LevelAnalyzer::BandHighHz(std::size_t(peak)) -
                                                      LevelAnalyzer::BandLowHz(std::size_t(peak)));
        EXPECT_NEAR(BandCentre(peak), hz, tolerance);
        EXPECT_GT(peak, previousPeak);
        previousPeak = peak;
        // A tone lights its neighbourhood only: bands more than four bins and a fifth of the
        // frequency away stay 20 dB or more below full scale.
        for (int band = 0; band < int(LevelAnalyzer::kBands); ++band) {
            if (std::abs(BandCentre(band) - hz) > std::max(4 * kBinHz, hz / 5)) {
                EXPECT_LT(fed.last[std::size_t(band)], 1333) << "band " << band;
            }
        }
    }
}

TEST(LevelAnalyzerTest, SilenceGivesZerosAndABrokenSampleDoesNotLinger) {
    LevelAnalyzer analyzer;
    Fed fed = FeedAll(analyzer, std::vector<float>(kSettled, 0.0f));
    EXPECT_EQ(fed.blocks, int(kSettled / LevelAnalyzer::kHop));
    EXPECT_TRUE(std::all_of(fed.last.begin(), fed.last.end(), [](int32_t v) { return v == 0; }));
    EXPECT_EQ(fed.loudness, 0);

    std::vector<float> broken(LevelAnalyzer::kHop, 0.0f);
    broken[3] = std::numeric_limits<float>::quiet_NaN();
    broken[7] = std::numeric_limits<float>::infinity();
    fed = FeedAll(analyzer, broken);
    EXPECT_TRUE(std::all_of(fed.last.begin(), fed.last.end(), [](int32_t v) { return v == 0; }));
    fed = FeedAll(analyzer, Sine(1000.0, 0.5, kSettled));
    EXPECT_GT(LevelAnalyzer::PeakBand(fed.last), 0);
}

TEST(LevelAnalyzerTest, LevelsAreOnASixtyDecibelScaleClampedAtFullScale) {
    struct Case {
        double amplitude;
        int32_t lowest;
        int32_t highest;
    };
    // 1 is a full-scale sine; -20 dB is two thirds of the way; -80 dB is below the range. The
    // window loses up to 1.5 dB between bins, hence the margins.
    for (const Case c : {Case{1.0, 1950, 2000}, Case{4.0, 2000, 2000}, Case{0.1, 1280, 1340},
                         Case{0.0001, 0, 0}}) {
        SCOPED_TRACE(c.amplitude);
        LevelAnalyzer analyzer;
        const Fed fed = FeedAll(analyzer, Sine(1000.0, c.amplitude, kSettled));
        const int32_t peak = *std::max_element(fed.last.begin(), fed.last.end());
        EXPECT_GE(peak, c.lowest);
        EXPECT_LE(peak, c.highest);
        EXPECT_GE(*std::min_element(fed.last.begin(), fed.last.end()), 0);
        EXPECT_LE(fed.loudness, LevelAnalyzer::kFullScale);
    }
    LevelAnalyzer overloaded;
    EXPECT_EQ(FeedAll(overloaded, Sine(1000.0, 4.0, kSettled)).loudness, LevelAnalyzer::kFullScale);
}

TEST(LevelAnalyzerTest, OnlyTheFirst125PlacesCarryBands) {
    // Tones across the range, and the top of the audible range too.
    std::vector<float> mix(kSettled, 0.0f);
    for (const double hz : {50.0, 500.0, 5000.0, 15600.0, 19000.0, 23000.0}) {
        const std::vector<float> tone = Sine(hz, 0.15, kSettled);
        for (std::size_t i = 0; i < mix.size(); ++i)
            mix[i] += tone[i];
    }
    LevelAnalyzer analyzer;
    const Fed fed = FeedAll(analyzer, mix);
    EXPECT_GT(fed.last[0] + fed.last[1] + fed.last[2], 0);
    EXPECT_GT(fed.last[LevelAnalyzer::kBands - 1], 0);
    EXPECT_TRUE(std::all_of(fed.last.begin() + LevelAnalyzer::kBands, fed.last.end(),
                            [](int32_t v) { return v == 0; }));
}

TEST(LevelAnalyzerTest, OneBlockPerHopWhateverTheChunksWithoutAllocating) {
    LevelAnalyzer analyzer;
    const std::vector<float> tone = Sine(700.0, 0.3, 50 * LevelAnalyzer::kHop + 123);
    int blocks = 0;
    const long before = g_allocations.load();
    std::size_t offset = 0;
    for (std::size_t chunk = 1; offset < tone.size(); chunk = chunk * 7 % 1031 + 1) {
        const std::size_t n = std::min(chunk, tone.size() - offset);
        analyzer.Feed(std::span(tone).subspan(offset, n), [&](const Block&, int32_t) { ++blocks; });
        offset += n;
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_EQ(blocks, 50);
    // The counter sees allocations at all.
    auto* probe = new std::vector<int>(3);
    delete probe;
    EXPECT_GT(g_allocations.load() - before, 0);
}

}  // namespace
}  // namespace ravo::audio
