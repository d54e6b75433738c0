#include "panels/LitKeyImage.h"

#include <QHash>
#include <QRect>

#include <algorithm>
#include <array>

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
                bottom = y;
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Alpha, red, green and blue of a pixel.
std::array<int32_t, 4> Channels(QRgb pixel) {
    return {qAlpha(pixel), qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

// `over` drawn over `under`, both premultiplied.
QRgb SourceOver(QRgb over, QRgb under) {
    const std::array<int, 4> o = Channels(over);
    const std::array<int, 4> u = Channels(under);
    std::array<int, 4> r{};
    for (size_t c = 0; c < 4; ++c) {
        r[c] = std::min(std::min(o[c], o[0]) + ((255 - o[0]) * u[c] + 127) / 255, 255);
    }
    return qRgba(r[1], r[2], r[3], r[0]);
}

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
    m_opaque = cap.format() == QImage::Format_RGB32;
    m_cap = m_opaque ? cap : cap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = m_cap.width();
    const int height = m_cap.height();
    const QImage legendImage = legend.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect box = legendImage.size() == m_cap.size() ? CoveredRect(legendImage) : QRect();
    m_legend = box.isEmpty() ? QImage() : legendImage.copy(box);
    m_legendAt = box.topLeft();

    m_kinds.clear();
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
            KindKey key{capRow[x], capRow[x], at < coverSize ? coverBytes[at] : uint8_t{0}};
            if (legendRow != nullptr && qAlpha(legendRow[x]) != 0) {
                // Where the legend covers the light, only what shows through it counts.
                const QRgb over = legendRow[x];
                key.unlit = SourceOver(over, key.cap);
                key.weight = static_cast<uint8_t>(((255 - qAlpha(over)) * key.weight + 127) / 255);
            }
            auto found = kinds.constFind(key);
            if (found == kinds.constEnd()) {
                found = kinds.insert(key, static_cast<uint32_t>(m_kinds.size()));
                m_kinds.push_back({Channels(key.unlit), Channels(key.cap), key.weight});
            }
            m_kindOf[at] = *found;
        }
    }
    m_lit.resize(m_kinds.size());
    m_outAlpha = -1;
    m_out =
        QImage(m_cap.size(), m_opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    m_out.setDevicePixelRatio(m_cap.devicePixelRatio());
}

const QImage& LitKeyImage::Compose(QRgb rgb, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    rgb &= 0xFFFFFFu;
    if (m_cap.isNull() || (alpha == m_outAlpha && rgb == m_outColour)) {
        return m_out;
    }
    m_outColour = rgb;
    m_outAlpha = alpha;
    // Each kind moves from its unlit look towards the light colour by the light's share there:
    // unlit + strength * weight * (colour - cap), channel by channel, premultiplied.
    const int32_t red = qRed(rgb);
    const int32_t green = qGreen(rgb);
    const int32_t blue = qBlue(rgb);
    // A channel moved by the light's share in 16-bit fixed point, rounded.
    const auto moved = [](int32_t unlit, int32_t fraction, int32_t towards) {
        return std::clamp(unlit + ((fraction * towards + 32768) >> 16), 0, 255);
    };
    QRgb* lit = m_lit.data();
    for (const PixelKind& kind : m_kinds) {
        // alpha * weight / (255 * 255), times 65536.
        const int32_t share = alpha * kind.weight;
        const int32_t fraction = share + (share >> 7);
        const int32_t r = moved(kind.unlit[1], fraction, red - kind.cap[1]);
        const int32_t g = moved(kind.unlit[2], fraction, green - kind.cap[2]);
        const int32_t b = moved(kind.unlit[3], fraction, blue - kind.cap[3]);
        if (m_opaque) {
            *lit++ = qRgb(r, g, b);
        } else {
            const int32_t a = moved(kind.unlit[0], fraction, 255 - kind.cap[0]);
            *lit++ = qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
        }
    }
    lit = m_lit.data();
    const uint32_t* kindOf = m_kindOf.data();
    const int width = m_out.width();
    const qsizetype stride = m_out.bytesPerLine();
    uchar* row = m_out.bits();
    const int height = m_out.height();
    for (int y = 0; y < height; ++y, row += stride, kindOf += width) {
        auto* out = reinterpret_cast<QRgb*>(row);
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            out[x] = lit[kindOf[x]];
            out[x + 1] = lit[kindOf[x + 1]];
            out[x + 2] = lit[kindOf[x + 2]];
            out[x + 3] = lit[kindOf[x + 3]];
        }
        for (; x < width; ++x) {
            out[x] = lit[kindOf[x]];
        }
    }
    return m_out;
}

}  // namespace ravo
