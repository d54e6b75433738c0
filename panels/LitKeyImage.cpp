/*
 * Reduces a key's cap, light coverage and legend to a table of distinct pixel kinds plus a
 * per-pixel kind index, then recolours that table for each light colour and strength and writes
 * every pixel out by lookup. SetLayers must run first: it fills the lane tables, the index and the
 * output image, and resets the cached strength so the next Compose recomputes. Compose works out
 * the kinds two at a time with SSE2, or one at a time without it, into m_lit. WriteByKind then
 * copies m_lit entries into m_out through whichever index width SetLayers kept.
 */
#include "panels/LitKeyImage.h"

#include <QHash>
#include <QRect>

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ravo {

namespace {

// The rectangle of `image` holding pixels that are not fully transparent.
QRect CoveredRect(const QImage& image) {
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                // Rows are scanned top-down, so the last covered row seen is the bottom.
                bottom = y;
            }
        }
    }
    // With no covered pixel, right stays -1 and the result is a null rectangle; otherwise the
    // corners are inclusive.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Alpha, red, green and blue of a pixel.
std::array<int, 4> Channels(QRgb pixel) {
    // Index 0 is alpha, which SourceOver uses to cap each channel.
    return {qAlpha(pixel), qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

// The lanes of a pixel in its byte order: blue, green, red, alpha.
void AppendLanes(std::vector<int16_t>& lanes, QRgb pixel) {
    // Shifts 0, 8, 16 and 24 give blue, green, red and alpha, the lane order that Compose's light
    // vector and alpha shuffle assume.
    for (int shift = 0; shift < 32; shift += 8) {
        lanes.push_back(static_cast<int16_t>((pixel >> shift) & 0xFFu));
    }
}

// `over` drawn over `under`, both premultiplied.
QRgb SourceOver(QRgb over, QRgb under) {
    const std::array<int, 4> o = Channels(over);
    const std::array<int, 4> u = Channels(under);
    std::array<int, 4> r{};
    for (size_t c = 0; c < 4; ++c) {
        // Each over channel is capped at its alpha, then the under channel is added, scaled by the
        // over pixel's transparency with rounding. Example: over alpha 128, red 100 and under red
        // 200 give 100 + (127*200+127)/255 = 200.
        r[c] = std::min(std::min(o[c], o[0]) + ((255 - o[0]) * u[c] + 127) / 255, 255);
    }
    return qRgba(r[1], r[2], r[3], r[0]);
}

// Writes each pixel of `out` in the looks of its kind.
template <typename Index>
void WriteByKind(QImage& out, const Index* kindOf, const QRgb* lit) {
    const int width = out.width();
    const int height = out.height();
    const qsizetype stride = out.bytesPerLine();
    uchar* row = out.bits();
    // The index is packed at width entries per row, while image rows advance by bytesPerLine,
    // which may be larger.
    for (int y = 0; y < height; ++y, row += stride, kindOf += width) {
        auto* pixel = reinterpret_cast<QRgb*>(row);
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            pixel[x] = lit[kindOf[x]];
            pixel[x + 1] = lit[kindOf[x + 1]];
            pixel[x + 2] = lit[kindOf[x + 2]];
            pixel[x + 3] = lit[kindOf[x + 3]];
        }
        for (; x < width; ++x) {
            pixel[x] = lit[kindOf[x]];
        }
    }
}

// Hash key of a kind: pixels with the same unlit look, the same cap under the light and the same
// light weight share one table entry.
struct KindKey {
    QRgb unlit;
    QRgb cap;
    uint8_t weight;
    bool operator==(const KindKey&) const = default;
};

size_t qHash(const KindKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.unlit, key.cap, key.weight);
}

}  // namespace

void LitKeyImage::SetLayers(const QImage& cap, const QByteArray& cover, const QImage& legend) {
    // Only Format_RGB32 counts as opaque; any other format is converted to premultiplied ARGB, and
    // the output uses that format too.
    m_opaque = cap.format() == QImage::Format_RGB32;
    m_cap = m_opaque ? cap : cap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = m_cap.width();
    const int height = m_cap.height();
    const QImage legendImage = legend.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A legend whose size differs from the cap's is dropped, as is one with no covered pixel; the
    // box is then null and its top-left is (0, 0).
    const QRect box = legendImage.size() == m_cap.size() ? CoveredRect(legendImage) : QRect();
    m_legend = box.isEmpty() ? QImage() : legendImage.copy(box);
    m_legendAt = box.topLeft();

    m_unlit.clear();
    m_under.clear();
    m_weight.clear();
    m_kindCount = 0;
    m_kindOf.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    QHash<KindKey, uint32_t> kinds;
    const auto* coverBytes = reinterpret_cast<const uint8_t*>(cover.constData());
    const auto coverSize = static_cast<size_t>(cover.size());
    for (int y = 0; y < height; ++y) {
        const auto* capRow = reinterpret_cast<const QRgb*>(m_cap.constScanLine(y));
        const auto* legendRow = box.isEmpty() || y < box.top() || y > box.bottom()
                                    ? nullptr
                                    : reinterpret_cast<const QRgb*>(legendImage.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + x;
            // Pixels past the end of cover get weight 0, so a short cover array leaves them unlit.
            KindKey key{capRow[x], capRow[x], at < coverSize ? coverBytes[at] : uint8_t{0}};
            if (legendRow != nullptr && qAlpha(legendRow[x]) != 0) {
                // Where the legend covers the light, only what shows through it counts.
                const QRgb over = legendRow[x];
                key.unlit = SourceOver(over, key.cap);
                // The light weight shrinks by the legend's transparency: weight 200 under legend
                // alpha 128 becomes (127*200+127)/255 = 100, and under alpha 255 it becomes 0.
                key.weight = static_cast<uint8_t>(((255 - qAlpha(over)) * key.weight + 127) / 255);
            }
            auto found = kinds.constFind(key);
            if (found == kinds.constEnd()) {
                // The new kind's index is the count before AddKind increments it, so indices
                // follow the order of the lane tables.
                found = kinds.insert(key, static_cast<uint32_t>(m_kindCount));
                AddKind(key.unlit, key.cap, key.weight);
            }
            m_kindOf[at] = *found;
        }
    }
    // The SSE2 path reads eight lanes, two kinds, per step, so an odd count gets a zero kind
    // appended to the lanes but not counted; DistinctPixels still reports the real count.
    if (m_kindCount % 2 != 0) {
        AddKind(0, 0, 0);
        --m_kindCount;
    }
    m_lit.assign(m_unlit.size() / 4, 0);
    m_smallKindOf.clear();
    // Up to 256 kinds have indices 0..255, which fit in a byte; the 32-bit index is then released,
    // and Compose chooses by whether m_smallKindOf is empty.
    if (m_kindCount <= 256) {
        m_smallKindOf.assign(m_kindOf.begin(), m_kindOf.end());
        m_kindOf = {};
    }
    // -1 never matches a clamped strength, so the next Compose recomputes.
    m_outAlpha = -1;
    m_out =
        QImage(m_cap.size(), m_opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    m_out.setDevicePixelRatio(m_cap.devicePixelRatio());
}

void LitKeyImage::AddKind(QRgb unlit, QRgb cap, uint8_t weight) {
    AppendLanes(m_unlit, unlit);
    AppendLanes(m_under, cap);
    m_weight.insert(m_weight.end(), 4, static_cast<int16_t>(weight));
    ++m_kindCount;
}

const QImage& LitKeyImage::Compose(QRgb rgb, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    rgb &= 0xFFFFFFu;
    // The same colour and strength as last time returns the image already written; with no cap
    // there is nothing to compose.
    if (m_cap.isNull() || (alpha == m_outAlpha && rgb == m_outColour)) {
        return m_out;
    }
    m_outColour = rgb;
    m_outAlpha = alpha;
    // Each kind moves from its unlit look towards the light colour by the light's share there,
    // unlit + strength * weight * (colour - cap), in 16-bit lanes: the share is
    // strength * weight / (255 * 255) in 15-bit fixed point, the step is rounded down, and a
    // channel is kept within its alpha (premultiplied) and within 0..255.
    const size_t lanes = m_unlit.size();
#if defined(__SSE2__)
    const __m128i light =
        _mm_setr_epi16(static_cast<int16_t>(qBlue(rgb)), static_cast<int16_t>(qGreen(rgb)),
                       static_cast<int16_t>(qRed(rgb)), 255, static_cast<int16_t>(qBlue(rgb)),
                       static_cast<int16_t>(qGreen(rgb)), static_cast<int16_t>(qRed(rgb)), 255);
    const __m128i strength = _mm_set1_epi16(static_cast<int16_t>(alpha));
    for (size_t i = 0; i < lanes; i += 8) {
        const auto load = [i](const std::vector<int16_t>& v) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v[i]));
        };
        const __m128i product = _mm_mullo_epi16(load(m_weight), strength);
        // weight * strength reaches 65025, beyond a signed lane but exact as unsigned bits, so
        // only logical shifts read it; product/2 + product/256 approximates product * 32768 /
        // 65025 and is at most 32766.
        const __m128i share = _mm_add_epi16(_mm_srli_epi16(product, 1), _mm_srli_epi16(product, 8));
        const __m128i towards = _mm_sub_epi16(light, load(m_under));
        __m128i value =
            _mm_add_epi16(load(m_unlit), _mm_mulhi_epi16(_mm_add_epi16(towards, towards), share));
        // Shuffle 0xFF copies lane 3, the alpha, across each pixel's four lanes, so the min keeps
        // every channel within its own pixel's alpha.
        const __m128i pixelAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(value, 0xFF), 0xFF);
        value = _mm_min_epi16(value, pixelAlpha);
        // packus saturates to 0..255; the low eight bytes hold the two pixels of this step.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&m_lit[i / 4]), _mm_packus_epi16(value, value));
    }
#else
    const std::array<int, 4> light{qBlue(rgb), qGreen(rgb), qRed(rgb), 255};
    for (size_t i = 0; i < lanes; i += 4) {
        // One kind per step, so the padding kind is not needed here; the share and the arithmetic
        // right shift match the SSE2 path.
        const auto product = static_cast<uint32_t>(m_weight[i]) * static_cast<uint32_t>(alpha);
        const auto share = static_cast<int>((product >> 1) + (product >> 8));
        std::array<int, 4> value{};
        for (size_t c = 0; c < 4; ++c) {
            const int towards = light[c] - m_under[i + c];
            value[c] = m_unlit[i + c] + ((2 * towards * share) >> 16);
        }
        QRgb pixel = 0;
        for (size_t c = 0; c < 4; ++c) {
            // Lane c goes to byte 8*c, blue lowest, in the order AppendLanes wrote it.
            pixel |= static_cast<QRgb>(std::clamp(std::min(value[c], value[3]), 0, 255)) << (8 * c);
        }
        m_lit[i / 4] = pixel;
    }
#endif
    if (!m_smallKindOf.empty()) {
        WriteByKind(m_out, m_smallKindOf.data(), m_lit.data());
    } else {
        WriteByKind(m_out, m_kindOf.data(), m_lit.data());
    }
    return m_out;
}

}  // namespace ravo
