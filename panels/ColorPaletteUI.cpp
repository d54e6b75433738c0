/*
 * Draws a hue and saturation field, keeps it in an image that is rebuilt on each resize, and turns
 * left clicks and drags into a picked colour, a marker and a "colorchanged" notification.
 * SetSelectedColour changes the colour from outside and hides the marker unless the colour equals
 * the last pick.
 */
#include "panels/ColorPaletteUI.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ravo {

namespace {

constexpr int kRadius = 6;

}  // namespace

CColorPaletteUI::CColorPaletteUI(QWidget* parent) : CControlT<QWidget>(parent) {
    setCursor(Qt::CrossCursor);
    setMinimumSize(40, 24);
}

QRect CColorPaletteUI::Field() const {
    return rect();
}

// Hue runs left to right, capped below 1; saturation runs from 1 at the top to 0 at the bottom. w
// and h are at least 1, which avoids division by zero. With width 101, w is 100, so x 50 gives hue
// 0.5.
void CColorPaletteUI::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = Field().size();
    if (size.isEmpty()) {
        m_field = QImage();
        return;
    }
    m_field = QImage(size, QImage::Format_RGB32);
    const int w = std::max(1, size.width() - 1);
    const int h = std::max(1, size.height() - 1);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_field.scanLine(y));
        const double saturation = 1.0 - static_cast<double>(y) / h;
        for (int x = 0; x < size.width(); ++x) {
            const double hue = std::min(0.9999, static_cast<double>(x) / w);
            line[x] =
                QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation), 1.0f)
                    .rgb();
        }
    }
    // The old marker position no longer matches the new field, so it is hidden.
    m_marker = QPoint(-1, -1);
}

// An empty field gives opaque black; otherwise the pixel's RGB comes back with alpha forced to
// 0xFF.
quint32 CColorPaletteUI::ColourAt(const QPoint& at) const {
    if (m_field.isNull())
        return 0xFF000000u;
    const QPoint p(std::clamp(at.x(), 0, m_field.width() - 1),
                   std::clamp(at.y(), 0, m_field.height() - 1));
    return 0xFF000000u | (m_field.pixel(p) & 0xFFFFFFu);
}

void CColorPaletteUI::SetSelectedColour(quint32 argb) {
    // The colour just picked comes back from the device: its marker stays where it was picked.
    if (argb != m_colour)
        m_marker = QPoint(-1, -1);
    m_colour = argb;
    update();
}

// The marker is clamped to the widget, so a drag outside it pins the marker to the edge. The
// notification comes after the state is updated.
void CColorPaletteUI::Pick(const QPoint& at) {
    m_colour = ColourAt(at);
    m_marker = QPoint(std::clamp(at.x(), 0, width() - 1), std::clamp(at.y(), 0, height() - 1));
    update();
    SendNotify("colorchanged", m_colour);
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Pick(event->position().toPoint());
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) != 0)
        Pick(event->position().toPoint());
}

void CColorPaletteUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    if (!m_field.isNull())
        painter.drawImage(0, 0, m_field);
    painter.setClipping(false);
    // A negative x means no marker.
    if (m_marker.x() >= 0) {
        painter.setBrush(QColor::fromRgb(m_colour));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(m_marker, kRadius, kRadius);
    }
}

}  // namespace ravo
