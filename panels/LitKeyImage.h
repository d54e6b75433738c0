#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace ravo {

// The picture of one key with its light: the cap, the light's shape in the light colour over
// it and the legend over both, composed into one image so that painting a frame is a single
// copy. A key has few distinct pixels (a cap of a few colours under a glow of a hundred or so
// levels), so the layers are reduced once to a table of distinct pixels and an index per
// pixel: a new colour or strength is worked out per table entry and written out by index.
class LitKeyImage {
public:
    // `cap` is Format_RGB32 when it is opaque, Format_ARGB32_Premultiplied otherwise; `cover`
    // holds one coverage byte per pixel of `cap` (the light's shape); `legend` is a
    // premultiplied image of the size of `cap`, drawn over the light.
    void SetLayers(const QImage& cap, const QByteArray& cover, const QImage& legend);
    bool IsEmpty() const { return m_cap.isNull(); }

    // The key lit with `rgb` (0xRRGGBB; its alpha byte is ignored) at strength `alpha` 0..255;
    // at 0 it shows the cap and the legend alone. Valid until the next call.
    const QImage& Compose(QRgb rgb, int alpha);

    const QImage& Cap() const { return m_cap; }
    // The legend, cut to the rectangle it covers, and where that rectangle lies (in pixels).
    const QImage& Legend() const { return m_legend; }
    QPoint LegendAt() const { return m_legendAt; }
    // How many distinct pixels the key has (the work of a new colour besides writing it out).
    size_t DistinctPixels() const { return m_kindCount; }

private:
    void AddKind(QRgb unlit, QRgb cap, uint8_t weight);

    QImage m_cap;  // shared with the other keys of this size and state
    QImage m_legend;
    QPoint m_legendAt;
    bool m_opaque = true;
    // The distinct pixels, four 16-bit lanes each in the byte order of a pixel (blue, green,
    // red, alpha): what each shows unlit, the cap under the light there, and how much of the
    // light shows (its coverage less what the legend hides; the same in all four lanes). Padded
    // to an even count.
    std::vector<int16_t> m_unlit;
    std::vector<int16_t> m_under;
    std::vector<int16_t> m_weight;
    size_t m_kindCount = 0;
    // Per pixel, row by row, which kind it is: one byte a pixel when a key has at most 256
    // kinds, as keys have (the glow has fewer levels), four otherwise.
    std::vector<uint8_t> m_smallKindOf;
    std::vector<uint32_t> m_kindOf;
    std::vector<QRgb> m_lit;  // per kind, for the colour last composed
    QImage m_out;
    QRgb m_outColour = 0;
    int m_outAlpha = -1;
};

}  // namespace ravo
