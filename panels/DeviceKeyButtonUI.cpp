#include "panels/DeviceKeyButtonUI.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/Drawing.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <QHash>

#include <algorithm>

namespace ravo {

CDeviceKeyButtonUI::CDeviceKeyButtonUI(QWidget* parent) : CControlT<QPushButton>(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

bool CDeviceKeyButtonUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
    if (name == "lightimage") {
        m_lightImage = value;
        update();
        return true;
    }
    if (name == "keysetimage") {
        m_keySetImage = value;
        update();
        return true;
    }
    if (name == "gmnametextcolor") {
        // Kept for layouts written for other builds; the value is read and has no effect.
        QString text = value.GetData();
        if (text.startsWith('#')) {
            text.remove(0, 1);
        }
        bool ok = false;
        (void)text.toUInt(&ok, 16);
        return true;
    }
    return CControlUI::SetAttribute(name, value);
}

void CDeviceKeyButtonUI::SetLightColour(quint32 colour, int alpha, bool shown) {
    alpha = std::clamp(alpha, 0, 255);
    if (colour == m_lightColour && alpha == m_lightAlpha && shown == m_lightShown) {
        return;
    }
    m_lightColour = colour;
    m_lightAlpha = alpha;
    m_lightShown = shown;
    update();
}

QColor CDeviceKeyButtonUI::UnpackLightColour(quint32 colour, int alpha) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 16) & 0xFF),
                  static_cast<int>((colour >> 8) & 0xFF), std::clamp(alpha, 0, 255));
}

void CDeviceKeyButtonUI::SetKeySetImageShown(bool shown) {
    if (m_keySetImageShown == shown) {
        return;
    }
    m_keySetImageShown = shown;
    update();
}

void CDeviceKeyButtonUI::SetRemapped(bool remapped) {
    if (m_remapped == remapped) {
        return;
    }
    m_remapped = remapped;
    update();
}

namespace {

enum CapState { kCapDisabled, kCapDown, kCapHover, kCapNormal };

struct KeyGeometry {
    QRectF rim;
    QRectF face;
    qreal radius;
};

KeyGeometry GeometryOf(const QRect& rect) {
    KeyGeometry g;
    g.rim = QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5);
    g.radius = std::min(g.rim.width(), g.rim.height()) * 0.14;
    g.face = g.rim.adjusted(g.rim.width() * 0.08, g.rim.height() * 0.06, -g.rim.width() * 0.08,
                            -g.rim.height() * 0.16);
    return g;
}

// Keys of one size and state share their cap and light shape: the picture draws each once.
struct SharedLayerKey {
    QSize size;
    qreal ratio = 0;
    quint32 backdrop = 0;
    int capState = 0;
    bool lightShown = false;
    bool operator==(const SharedLayerKey&) const = default;
};

size_t qHash(const SharedLayerKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.size.width(), key.size.height(), key.ratio, key.backdrop,
                      key.capState, key.lightShown);
}

struct SharedLayers {
    QImage cap;
    QByteArray lightCover;  // the light's shape: one coverage byte a pixel
};

// Used on the UI thread only, as the widgets are. Few sizes and states exist; the bound only
// keeps a stream of odd sizes (a window being resized) from piling up.
QHash<SharedLayerKey, SharedLayers>& SharedLayerCache() {
    static QHash<SharedLayerKey, SharedLayers> cache;
    return cache;
}
constexpr qsizetype kSharedLayerLimit = 64;

SharedLayers DrawSharedLayers(const SharedLayerKey& key) {
    const KeyGeometry g = GeometryOf(QRect(QPoint(0, 0), key.size));
    SharedLayers layers;

    // The key cap in its state; copied rather than blended when it is opaque.
    static const QColor kRim(58, 60, 68);
    QColor top(34, 35, 41);
    switch (key.capState) {
        case kCapDisabled:
            top = QColor(26, 26, 30);
            break;
        case kCapDown:
            top = QColor(24, 25, 30);
            break;
        case kCapHover:
            top = QColor(46, 48, 56);
            break;
        default:
            break;
    }
    const bool opaque = qAlpha(key.backdrop) == 255;
    layers.cap = QImage(key.size * key.ratio,
                        opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    layers.cap.setDevicePixelRatio(key.ratio);
    layers.cap.fill(opaque ? QColor::fromRgba(key.backdrop) : QColor(Qt::transparent));
    {
        QPainter p(&layers.cap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(key.lightShown ? Qt::NoPen : QPen(kRim, 1.0));
        p.setBrush(kRim.darker(160));
        p.drawRoundedRect(g.rim, g.radius, g.radius);
        p.setPen(Qt::NoPen);
        p.setBrush(top);
        p.drawRoundedRect(g.face, g.radius * 0.8, g.radius * 0.8);
    }

    // The light's shape in white: the rim at full strength, a glow over the face that fades
    // from 3/5 to 1/6 of it.
    QImage shape(key.size * key.ratio, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(key.ratio);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(g.rim, g.radius, g.radius);
        QRadialGradient glow(g.face.center(), std::max(g.face.width(), g.face.height()) * 0.75);
        glow.setColorAt(0, QColor(255, 255, 255, 255 * 3 / 5));
        glow.setColorAt(1, QColor(255, 255, 255, 255 / 6));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(g.face, g.radius * 0.8, g.radius * 0.8);
    }
    const qsizetype pixels = shape.sizeInBytes() / static_cast<qsizetype>(sizeof(QRgb));
    const auto* in = reinterpret_cast<const QRgb*>(shape.constBits());
    layers.lightCover.resize(pixels);
    for (qsizetype i = 0; i < pixels; ++i) {
        layers.lightCover[i] = static_cast<char>(qAlpha(in[i]));
    }
    return layers;
}

}  // namespace

CDeviceKeyButtonUI::LayerKey CDeviceKeyButtonUI::CurrentLayerKey(qreal pixelRatio) {
    if (!m_backdropKnown) {
        m_backdrop = parentWidget() != nullptr ? ui::GetBkColor(parentWidget()) : 0;
        m_backdropKnown = true;
    }
    LayerKey key;
    key.size = size();
    key.pixelRatio = pixelRatio;
    key.backdrop = m_backdrop;
    key.enabled = isEnabled();
    key.capState = !key.enabled   ? kCapDisabled
                   : isDown()     ? kCapDown
                   : underMouse() ? kCapHover
                                  : kCapNormal;
    key.lightShown = m_lightShown;
    key.keySetImageShown = m_keySetImageShown;
    key.remapped = m_remapped;
    key.text = text();
    key.keySetImage = m_keySetImage.GetData();
    key.font = font();
    return key;
}

void CDeviceKeyButtonUI::DrawLayers(const LayerKey& key) {
    m_layerKey = key;
    const QRect bounds(QPoint(0, 0), key.size);
    const KeyGeometry g = GeometryOf(bounds);
    const qreal ratio = key.pixelRatio;

    // On a panel of one solid colour the key paints its corners itself, so a frame repaints
    // the key alone and not the panel behind it.
    const bool opaque = qAlpha(key.backdrop) == 255;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    const SharedLayerKey sharedKey{key.size, ratio, key.backdrop, key.capState, key.lightShown};
    QHash<SharedLayerKey, SharedLayers>& cache = SharedLayerCache();
    auto shared = cache.constFind(sharedKey);
    if (shared == cache.constEnd()) {
        if (cache.size() >= kSharedLayerLimit) {
            cache.clear();
        }
        shared = cache.insert(sharedKey, DrawSharedLayers(sharedKey));
    }

    // The legend and the assignment symbol.
    QImage legend(key.size * ratio, QImage::Format_ARGB32_Premultiplied);
    legend.setDevicePixelRatio(ratio);
    legend.fill(Qt::transparent);
    {
        QPainter p(&legend);
        p.setRenderHint(QPainter::Antialiasing);
        if (!key.text.isEmpty()) {
            QFont f = key.font;
            f.setPixelSize(std::max(7, static_cast<int>(std::min(g.face.height() * 0.32, 12.0))));
            f.setBold(true);
            p.setFont(f);
            // Light legends on any glow stay readable; the light shows in the rim and the glow.
            QColor ink(232, 232, 238);
            ink.setAlpha(key.enabled ? 255 : 110);
            p.setPen(ink);
            p.drawText(g.face.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap, key.text);
        }
        if (key.keySetImageShown) {
            const bool drawn =
                !m_keySetImage.IsEmpty() && draw::DrawImageString(p, bounds, bounds, m_keySetImage);
            if (!drawn && key.remapped) {
                const qreal d = std::max(4.0, std::min(g.rim.width(), g.rim.height()) * 0.14);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 160, 0));
                p.drawEllipse(QRectF(g.face.right() - d - 1, g.face.top() + 1, d, d));
            }
        }
    }
    m_lit.SetLayers(shared->cap, shared->lightCover, legend);
}

void CDeviceKeyButtonUI::PaintWithLightImage(QPainter& p) {
    // A light image from the layout, tinted with the light colour over the cap.
    p.drawImage(QPoint(0, 0), m_lit.Cap());
    const QColor light = UnpackLightColour(m_lightColour, m_lightAlpha);
    const quint32 tint = 0xFF000000u | (light.rgb() & 0xFFFFFFu);
    if (!draw::DrawImageString(p, rect(), rect(), m_lightImage, tint, m_lightAlpha, true)) {
        p.drawImage(QPoint(0, 0), m_lit.Compose(light.rgb(), m_lightAlpha));
        return;
    }
    const QImage& legend = m_lit.Legend();
    if (!legend.isNull()) {
        p.drawImage(QPointF(m_lit.LegendAt()) / legend.devicePixelRatio(), legend);
    }
}

void CDeviceKeyButtonUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The ratio of what is painted into (the window's backing store), read off the image
    // itself: asking the widget walks up to its screen on every frame.
    const QPaintEngine* engine = p.paintEngine();
    const QPaintDevice* target = engine != nullptr ? engine->paintDevice() : nullptr;
    const LayerKey key =
        CurrentLayerKey(target != nullptr ? target->devicePixelRatio() : devicePixelRatioF());
    if (!(key == m_layerKey)) {
        DrawLayers(key);
    }
    if (m_lightShown && !m_lightImage.IsEmpty()) {
        PaintWithLightImage(p);
        return;
    }
    // The cap, the light and the legend in one copy.
    const QColor light = UnpackLightColour(m_lightColour, 255);
    p.drawImage(QPoint(0, 0), m_lit.Compose(light.rgb(), m_lightShown ? m_lightAlpha : 0));
}

void CDeviceKeyButtonUI::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::ParentChange) {
        m_backdropKnown = false;
    }
    CControlT<QPushButton>::changeEvent(event);
}

void CDeviceKeyButtonUI::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!isEnabled() || !rect().contains(event->position().toPoint())) {
        CControlT<QPushButton>::mouseDoubleClickEvent(event);
        return;
    }
    setDown(true);
    SendNotify("dbclick");
    update();
    event->accept();
}

}  // namespace ravo
