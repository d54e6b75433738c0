#pragma once

#include "app/toolkit/ControlUI.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace ravo {

// A colour field: hue from left to right, from the full colour at the top to white at the
// bottom. Clicking or dragging in it picks a colour and raises "colorchanged"; setting the
// colour from code raises nothing.
class CColorPaletteUI : public CControlT<QWidget> {
public:
    static constexpr const char* kClassName = "ColorPalette";

    explicit CColorPaletteUI(QWidget* parent = nullptr);

    CDuiString GetClass() const override { return kClassName; }

    // 0xAARRGGBB.
    void SetSelectedColour(quint32 argb);
    quint32 SelectedColour() const { return m_colour; }

    // The colour the field shows at a point of the control (clamped into the field).
    quint32 ColourAt(const QPoint& at) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Pick(const QPoint& at);
    QRect Field() const;

    QImage m_field;  // rebuilt when the size changes, so painting only blits it
    quint32 m_colour = 0xFFFF0000u;
    QPoint m_marker{-1, -1};
};

}  // namespace ravo
