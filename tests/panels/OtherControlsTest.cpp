/*
 * Drives the key-map panel controls through their accessors, synthetic Qt events and rendered
 * pixels. RecordingWindow stores the type of every notification a control raises so tests can
 * count them. PixelsOf counts matching pixels in a widget's grabbed image, and Click sends a press
 * and release pair at one point. Each test builds its own controls, so tests share no state. The
 * last test checks that RegisterKeyMapControls makes every listed name creatable through the
 * control factory.
 */
#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/WindowUI.h"
#include "panels/AudioRecordUI.h"
#include "panels/ChartViewUI.h"
#include "panels/CircleProgressUI.h"
#include "panels/HandImgButtonUI.h"
#include "panels/HandImgSelectButtonUI.h"
#include "panels/KeyMapControls.h"
#include "panels/RedioMacroButtonUI.h"
#include "panels/WndUI.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace ravo {
namespace {

// Owner window that records notifications instead of acting on them; controls built with it as
// parent report through its Notify.
class RecordingWindow : public CWindowUI {
public:
    // Returns an empty skin file name, since these tests load no skin.
    CDuiString GetSkinFile() const override { return ""; }
    void Notify(TNotifyUI& msg) override { seen.push_back(msg.sType); }
    // Number of recorded notifications whose type equals type exactly; 0 if none arrived.
    int Count(const char* type) const {
        return static_cast<int>(std::count(seen.begin(), seen.end(), CDuiString(type)));
    }
    std::vector<CDuiString> seen;
};

// Pixels of the control's picture in `colour` (alpha ignored).
int PixelsOf(QWidget& w, QColor colour) {
    // Grabs the widget's current rendering, so the count reflects its paint code at its present
    // size and attributes.
    const QImage image = w.grab().toImage();
    int n = 0;
    // Masks both sides to 24 bits so pixels match on red, green and blue alone; e.g. opaque
    // #FF00FF00 and Qt::green both reduce to 0x00FF00.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF);
    return n;
}

// Sends press then release straight to the widget at a widget-local point, with the global
// position mapped from it; sendEvent delivers each synchronously.
void Click(QWidget* w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The release reports NoButton as the held state, since the left button is no longer down
    // after it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

TEST(CircleProgress, SweepIsTheValuesShareOfTheRange) {
    CCircleProgressUI c;
    struct {
        int min, max, value;
        double sweep;
    } cases[] = {{0, 100, 25, 90.0}, {0, 100, 100, 360.0}, {0, 200, 50, 90.0}, {0, 0, 0, 0.0}};
    for (const auto& k : cases) {
        c.setRange(k.min, k.max);
        c.setValue(k.value);
        EXPECT_DOUBLE_EQ(c.SweepDegrees(), k.sweep) << k.max << " " << k.value;
    }
    // Fore colour in #AARRGGBB form, so #FF00FF00 is opaque green, matched against Qt::green
    // below.
    EXPECT_TRUE(c.SetAttribute("forecolor", "#FF00FF00"));
    c.resize(60, 60);
    // The arc is drawn in the fore colour, longer for a larger share.
    c.setRange(0, 100);
    c.setValue(0);
    const int none = PixelsOf(c, Qt::green);
    c.setValue(25);
    const int quarter = PixelsOf(c, Qt::green);
    c.setValue(100);
    const int full = PixelsOf(c, Qt::green);
    // Value 0 draws no arc; the full ring only has to exceed three times the quarter, not four, so
    // edge pixels need not scale exactly.
    EXPECT_EQ(none, 0);
    EXPECT_GT(quarter, 0);
    EXPECT_GT(full, 3 * quarter);
}

TEST(HandImgButton, DeleteCornerRaisesDeleteInsteadOfClicking) {
    RecordingWindow window;
    auto* b = new CHandImgButtonUI(&window);
    b->setGeometry(0, 0, 100, 80);
    QSignalSpy clicked(b, &QPushButton::clicked);
    // For a 100x80 button the delete corner is the 20x20 square at (70,51); the click at (75,60)
    // falls inside it.
    EXPECT_EQ(b->DeleteArea(), QRect(70, 51, 20, 20));
    Click(b, {75, 60});
    // Inside the corner the window gets one delete notification and clicked is not emitted; the
    // click at (10,10) outside it emits clicked and adds no delete notification.
    EXPECT_EQ(window.Count(CHandImgButtonUI::kDeleteClick), 1);
    EXPECT_EQ(clicked.count(), 0);
    Click(b, {10, 10});
    EXPECT_EQ(window.Count(CHandImgButtonUI::kDeleteClick), 1);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(HandImgSelectButton, CursorNamesAndDragging) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Lower-case "hand" and upper-case "SIZEWE" are both recognised; an unknown name such as
    // "pointer" returns false.
    EXPECT_TRUE(CHandImgSelectButtonUI::CursorShapeOf("hand", &shape));
    EXPECT_EQ(shape, Qt::PointingHandCursor);
    EXPECT_TRUE(CHandImgSelectButtonUI::CursorShapeOf("SIZEWE", &shape));
    EXPECT_EQ(shape, Qt::SizeHorCursor);
    EXPECT_FALSE(CHandImgSelectButtonUI::CursorShapeOf("pointer", &shape));

    QWidget parent;
    parent.resize(200, 100);
    auto* b = new CHandImgSelectButtonUI(&parent);
    b->setGeometry(10, 10, 20, 20);
    // The cursor attribute sets the widget's cursor; source takes x,y,width,height as four
    // comma-separated numbers.
    EXPECT_TRUE(b->SetAttribute("cursor", "cross"));
    EXPECT_EQ(b->cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(b->SetAttribute("source", "0,0,20,10"));
    EXPECT_EQ(b->Source(), QRect(0, 0, 20, 10));

    auto send = [&](QEvent::Type t, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(t, QPointF(at), b->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(b, &e);
    };
    // Dragging moves the button by the pointer's travel since the press: (5,5) to (45,15) is
    // (+40,+10), taking it from (10,10) to (50,20).
    send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {45, 15}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(b->pos(), QPoint(50, 20));
    // A far move is clamped so the 20x20 button stays inside the 200x100 parent: x at most
    // 200-20=180, y at most 100-20=80.
    send(QEvent::MouseMove, {1000, 1000}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(b->pos(), QPoint(180, 80));  // stays inside its container
    send(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
}

TEST(HandImgSelectButton, EnterAndLeaveAreNotified) {
    RecordingWindow window;
    auto* b = new CHandImgSelectButtonUI(&window);
    // Each of enter and leave must produce exactly one notification, of type msenter and msleave
    // respectively.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(b, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(window.Count("msenter"), 1);
    EXPECT_EQ(window.Count("msleave"), 1);
}

TEST(RedioMacroButton, TimerEventsChangeTheFadeBackAndForth) {
    RecordingWindow window;
    auto* b = new CRedioMacroButtonUI(&window);
    std::vector<int> fades;
    for (int i = 0; i < 30; ++i) {
        // Thirty ticks of timer 7: the first leaves the fade at 240, the run swings between 85 and
        // 255, and no tick is forwarded to the window as a timer notification.
        b->DoTimer(7);
        fades.push_back(b->Fade());
    }
    EXPECT_EQ(fades.front(), 240);
    EXPECT_EQ(*std::min_element(fades.begin(), fades.end()), 85);
    EXPECT_EQ(*std::max_element(fades.begin(), fades.end()), 255);
    EXPECT_EQ(window.Count("timer"), 0);
}

TEST(AudioRecord, ColumnsScaleBy8192AndClip) {
    CAudioRecordUI a;
    a.resize(500, 100);
    // Column height is |sample| / 8192 of the widget height, clipped to it: 4096 gives 50 of 100,
    // 8192 and -8192 give 100, 100000 clips to 100.
    std::vector<int32_t> samples = {0, 4096, 8192, -8192, 100000};
    a.SetSamples(samples);
    EXPECT_EQ(a.ColumnHeight(0), 0);
    EXPECT_EQ(a.ColumnHeight(1), 50);
    EXPECT_EQ(a.ColumnHeight(2), 100);
    EXPECT_EQ(a.ColumnHeight(3), 100);
    EXPECT_EQ(a.ColumnHeight(4), 100);
    // With five samples, column 499 (the last of 500) has no sample and is 0; column 500 lies past
    // the width and is 0 too.
    EXPECT_EQ(a.ColumnHeight(499), 0);
    EXPECT_EQ(a.ColumnHeight(500), 0);
    // 900 samples outnumber the 500 columns, and the last column then shows full height.
    std::vector<int32_t> many(900, 8192);
    a.SetSamples(many);
    EXPECT_EQ(a.ColumnHeight(499), 100);
    // Every column is drawn full height in the fore colour.
    EXPECT_TRUE(a.SetAttribute("forecolor", "#FFFF0000"));
    // With 900 full-scale samples every one of the 500x100 pixels is painted red.
    EXPECT_EQ(PixelsOf(a, Qt::red), 500 * 100);
}

TEST(ChartView, AttributesAndItems) {
    CChartViewUI c;
    // Pie is the default view; the value "histpgram" selects Histogram.
    EXPECT_EQ(c.GetView(), CChartViewUI::View::Pie);
    EXPECT_TRUE(c.SetAttribute("view", "histpgram"));
    EXPECT_EQ(c.GetView(), CChartViewUI::View::Histogram);
    EXPECT_TRUE(c.SetAttribute("pillarimagewidth", "12"));
    EXPECT_TRUE(c.SetAttribute("showhtml", "true"));
    const QColor colourA(200, 30, 40), colourB(30, 200, 40);
    // Negative values and NaN are both stored as 0, and an item given no colour is still added.
    c.AddItem("a", 3, colourA);
    c.AddItem("b", -2, colourB);
    c.AddItem("c", std::nan(""));
    ASSERT_EQ(c.Items().size(), 3u);
    EXPECT_EQ(c.Items()[1].value, 0);
    EXPECT_EQ(c.Items()[2].value, 0);
    // Only item a keeps a nonzero value, so its colour appears while b, stored as 0, draws nothing
    // in either view.
    c.resize(200, 120);
    // The one item with a value shows in its colour in either view; the others not at all.
    EXPECT_GT(PixelsOf(c, colourA), 0);
    EXPECT_EQ(PixelsOf(c, colourB), 0);
    c.SetAttribute("view", "pie");
    EXPECT_GT(PixelsOf(c, colourA), 0);
    EXPECT_EQ(PixelsOf(c, colourB), 0);
}

TEST(Wnd, HostedWindowFollowsTheControl) {
    QWidget parent;
    parent.resize(200, 200);
    auto* host = new CWndUI(&parent);
    host->setGeometry(10, 10, 50, 40);
    // Shown and exposed first, so isVisible on the hosted widget later follows the host rather
    // than an unshown parent.
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    auto* hosted = new QWidget;
    // Attach reparents the widget to the host and fits it to the host's whole 50x40 area at (0,0);
    // host resizes and hide/show then carry over to it.
    host->Attach(hosted);
    EXPECT_EQ(hosted->parentWidget(), host);
    EXPECT_EQ(hosted->geometry(), QRect(0, 0, 50, 40));
    host->resize(80, 60);
    EXPECT_EQ(hosted->size(), QSize(80, 60));
    host->hide();
    EXPECT_FALSE(hosted->isVisible());
    host->show();
    EXPECT_TRUE(hosted->isVisible());
    // Detach hands back the hosted widget with no parent, so the test deletes it itself.
    EXPECT_EQ(host->Detach(), hosted);
    EXPECT_EQ(hosted->parentWidget(), nullptr);
    delete hosted;
}

TEST(Registry, EveryControlIsMadeByItsNames) {
    // Each listed name, short or class-style, must yield a widget from the factory singleton once
    // the key-map controls are registered; each widget is deleted at once.
    RegisterKeyMapControls();
    for (const char* name :
         {"CircleProgress", "CCircleProgressUI", "HandImgButton", "HandImgSelectButton",
          "RedioMacroButton", "AudioRecord", "CWndUI", "CChartViewUI", "SelectPanel"}) {
        QWidget* w = CControlFactory::Instance().CreateControl(name, nullptr);
        EXPECT_NE(w, nullptr) << name;
        delete w;
    }
}

}  // namespace
}  // namespace ravo
