// A lit key composed in one pass shows what drawing its layers one over the other shows: the
// cap, the light's shape tinted with the colour at its strength, and the legend on top.
#include "panels/LitKeyImage.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace ravo {
namespace {

constexpr int kSize = 24;

// A cap of a few colours with soft edges, a glow fading across it and a legend with hard and
// soft pixels: every kind of pixel a key has.
struct Layers {
    // `glowLevels` sets how many coverage levels the glow has, and so how many kinds of pixel
    // the key has.
    Layers(bool opaque, int glowLevels) {
        cap = QImage(kSize, kSize,
                     opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        legend = QImage(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        legend.fill(Qt::transparent);
        cover.resize(kSize * kSize);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const int edge = std::min({x, y, kSize - 1 - x, kSize - 1 - y});
                QRgb pixel = edge == 0  ? qRgb(16, 17, 21)
                             : edge < 3 ? qRgb(58, 60, 68)
                                        : qRgb(34, 35, 41);
                if (!opaque) {
                    // Premultiplied, fading out towards the border.
                    const int a = std::min(255, 60 + edge * 40);
                    pixel = qRgba(qRed(pixel) * a / 255, qGreen(pixel) * a / 255,
                                  qBlue(pixel) * a / 255, a);
                }
                cap.setPixel(x, y, pixel);
                cover[y * kSize + x] =
                    static_cast<char>(edge == 0 ? 0 : 255 - (x * 7 + y * 3) % glowLevels);
                if (y >= 8 && y < 14 && x >= 6 && x < 18) {
                    const int a = (x + y) % 3 == 0 ? 255 : (x * 37 + y * 11) % 256;
                    legend.setPixel(x, y, qRgba(232 * a / 255, 232 * a / 255, 238 * a / 255, a));
                }
            }
        }
    }

    // The layers drawn one over the other in floating point: light over cap, legend over both.
    std::array<double, 4> Expected(int x, int y, QRgb rgb, int alpha) const {
        const QRgb c = cap.pixel(x, y);
        const QRgb l = legend.pixel(x, y);
        const double share = static_cast<uint8_t>(cover[y * kSize + x]) * alpha / (255.0 * 255.0);
        const std::array<double, 4> capChannels{double(qAlpha(c)), double(qRed(c)),
                                                double(qGreen(c)), double(qBlue(c))};
        const std::array<double, 4> lightChannels{255.0, double(qRed(rgb)), double(qGreen(rgb)),
                                                  double(qBlue(rgb))};
        const std::array<double, 4> legendChannels{double(qAlpha(l)), double(qRed(l)),
                                                   double(qGreen(l)), double(qBlue(l))};
        std::array<double, 4> out{};
        for (size_t i = 0; i < 4; ++i) {
            const double lit = lightChannels[i] * share + capChannels[i] * (1 - share);
            out[i] = legendChannels[i] + lit * (1 - legendChannels[0] / 255.0);
        }
        return out;
    }

    QImage cap;
    QImage legend;
    QByteArray cover;
};

struct Light {
    QRgb rgb;
    int alpha;
};
constexpr Light kLights[] = {{0xFFFFFF, 255}, {0x000000, 255}, {0xFF0000, 200}, {0x12F080, 90},
                             {0x0000FF, 1},   {0xABCDEF, 0},   {0xFFFFFF, 17},  {0x7F007F, 254}};

// Opaque or translucent cap; a glow of few levels (a key's usual at most 256 kinds of pixel)
// or of many.
class LitKeyImageTest : public ::testing::TestWithParam<std::tuple<bool, int>> {
protected:
    bool Opaque() const { return std::get<0>(GetParam()); }
    Layers MakeLayers() const { return Layers(Opaque(), std::get<1>(GetParam())); }
};

TEST_P(LitKeyImageTest, MatchesTheLayersDrawnOneOverTheOther) {
    const bool opaque = Opaque();
    const Layers layers = MakeLayers();
    LitKeyImage key;
    key.SetLayers(layers.cap, layers.cover, layers.legend);
    EXPECT_EQ(key.DistinctPixels() <= 256, std::get<1>(GetParam()) <= 40) << key.DistinctPixels();
    for (const Light& light : kLights) {
        const QImage& out = key.Compose(light.rgb, light.alpha);
        ASSERT_EQ(out.size(), layers.cap.size());
        int worst = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const QRgb got = reinterpret_cast<const QRgb*>(out.constScanLine(y))[x];
                const std::array<double, 4> want = layers.Expected(x, y, light.rgb, light.alpha);
                const std::array<int, 4> have{qAlpha(got), qRed(got), qGreen(got), qBlue(got)};
                for (size_t i = opaque ? 1 : 0; i < 4; ++i) {
                    worst =
                        std::max(worst, static_cast<int>(std::lround(std::abs(have[i] - want[i]))));
                }
                if (opaque) {
                    ASSERT_EQ(qAlpha(got), 255) << x << "," << y;
                } else {
                    ASSERT_LE(std::max({qRed(got), qGreen(got), qBlue(got)}), qAlpha(got))
                        << "not premultiplied at " << x << "," << y;
                }
            }
        }
        EXPECT_LE(worst, 2) << std::hex << light.rgb << std::dec << " at " << light.alpha;
    }
}

TEST_P(LitKeyImageTest, AColourComposedAgainLooksTheSame) {
    const Layers layers = MakeLayers();
    LitKeyImage key;
    key.SetLayers(layers.cap, layers.cover, layers.legend);
    const QImage first = key.Compose(0x12F080, 90).copy();
    key.Compose(0xFF0000, 255);
    EXPECT_EQ(key.Compose(0x12F080, 90), first);
}

INSTANTIATE_TEST_SUITE_P(CapsAndGlows, LitKeyImageTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(40, 200)));

TEST(LitKeyImage, TheLegendIsKeptOnlyWhereItCovers) {
    const Layers layers(true, 200);
    LitKeyImage key;
    key.SetLayers(layers.cap, layers.cover, layers.legend);
    EXPECT_EQ(key.LegendAt(), QPoint(6, 8));
    EXPECT_EQ(key.Legend().size(), QSize(12, 6));
}

TEST(LitKeyImage, NoLayersComposeNothing) {
    LitKeyImage key;
    EXPECT_TRUE(key.IsEmpty());
    EXPECT_TRUE(key.Compose(0xFFFFFF, 255).isNull());
}

}  // namespace
}  // namespace ravo
