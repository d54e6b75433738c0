// The companion's measurement on generated samples: where a tone lands, what silence and
// overload give, the block's layout and pace, and that a block costs no allocation.
#include "companion/LevelAnalyzer.h"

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
    Block beforeLast{};
    LevelAnalyzer::Levels levels{};
    int32_t loudness = -1;
};

// Enough samples for a full window and a few blocks after it.
constexpr std::size_t kSettled = LevelAnalyzer::kFftSize + 4 * LevelAnalyzer::kHop;

Fed FeedAll(LevelAnalyzer& analyzer, const std::vector<float>& samples) {
    Fed fed;
    analyzer.Feed(samples, [&](const Block& block, int32_t loudness) {
        ++fed.blocks;
        fed.beforeLast = fed.last;
        fed.last = block;
        fed.levels = analyzer.LastLevels();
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
                EXPECT_LT(fed.levels[std::size_t(band)], 1333) << "band " << band;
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
        const int32_t peak = *std::max_element(fed.levels.begin(), fed.levels.end());
        EXPECT_GE(peak, c.lowest);
        EXPECT_LE(peak, c.highest);
        EXPECT_GE(*std::min_element(fed.levels.begin(), fed.levels.end()), 0);
        for (const int32_t value : fed.last)
            EXPECT_LE(std::abs(value), c.highest * 3 / 8);
        EXPECT_LE(fed.loudness, LevelAnalyzer::kFullScale);
    }
    LevelAnalyzer overloaded;
    EXPECT_EQ(FeedAll(overloaded, Sine(1000.0, 4.0, kSettled)).loudness, LevelAnalyzer::kFullScale);
}

TEST(LevelAnalyzerTest, BandsFillTheFourPlacesOfEachLevelWithAlternatingSigns) {
    // Tones across the range, and above it.
    std::vector<float> mix(kSettled, 0.0f);
    for (const double hz : {45.0, 500.0, 5000.0, 15800.0, 19000.0, 23000.0}) {
        const std::vector<float> tone = Sine(hz, 0.15, kSettled);
        for (std::size_t i = 0; i < mix.size(); ++i)
            mix[i] += tone[i];
    }
    LevelAnalyzer analyzer;
    const Fed fed = FeedAll(analyzer, mix);
    EXPECT_GT(fed.levels[0], 0);
    EXPECT_GT(fed.levels[LevelAnalyzer::kBands - 1], 0);
    for (std::size_t band = 0; band < LevelAnalyzer::kBands; ++band) {
        const std::size_t place = LevelAnalyzer::PlaceOfBand(band);
        ASSERT_LT(place, 125u);
        ASSERT_NE(place % 5, 4u);
        EXPECT_EQ(std::abs(fed.last[place]), fed.levels[band] * 3 / 8) << band;
        // Opposite signs in consecutive blocks.
        EXPECT_LE(int64_t(fed.last[place]) * fed.beforeLast[place], 0) << band;
    }
    for (std::size_t place = 0; place < LevelAnalyzer::kBlockValues; ++place) {
        if (place % 5 == 4 || place >= 125) {
            EXPECT_EQ(fed.last[place], 0) << place;
        }
    }
}

// The program's reduction of the blocks: its level j is (level j + the changes of places
// 5j..5j+3 since the block before) / 4, on every block.
std::array<int64_t, 25> ProgramLevels(LevelAnalyzer& analyzer, const std::vector<float>& samples) {
    Block previous{};
    std::array<int64_t, 25> levels{};
    analyzer.Feed(samples, [&](const Block& block, int32_t) {
        for (std::size_t j = 0; j < levels.size(); ++j) {
            int64_t sum = levels[j];
            for (std::size_t k = 0; k < 4; ++k)
                sum += std::llabs(int64_t(block[5 * j + k]) - previous[5 * j + k]);
            levels[j] = sum / 4;
        }
        previous = block;
    });
    return levels;
}

TEST(LevelAnalyzerTest, TheProgramSeesAHeldNoteAtItsBandsLevel) {
    for (const double hz : {100.0, 1000.0, 8000.0}) {
        SCOPED_TRACE(hz);
        LevelAnalyzer analyzer;
        const auto levels =
            ProgramLevels(analyzer, Sine(hz, 0.5, kSettled + 20 * LevelAnalyzer::kHop));
        const auto& bands = analyzer.LastLevels();
        const auto loudest = std::max_element(levels.begin(), levels.end());
        const std::size_t j = std::size_t(loudest - levels.begin());
        // The note's level j: the mean of its four bands, give or take the rounding. (Were the
        // values not to alternate, a held note would change nothing and read as 0.)
        const int64_t mean =
            (int64_t(bands[4 * j]) + bands[4 * j + 1] + bands[4 * j + 2] + bands[4 * j + 3]) / 4;
        EXPECT_GT(*loudest, 400);
        EXPECT_NEAR(double(*loudest), double(mean), 0.03 * double(mean) + 4);
        EXPECT_EQ(LevelAnalyzer::PeakBand(Block{}), -1);
        const double low = LevelAnalyzer::BandLowHz(4 * j);
        const double high = LevelAnalyzer::BandHighHz(4 * j + 3);
        EXPECT_LE(low, hz * 1.05);
        EXPECT_GE(high, hz * 0.95);
    }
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
