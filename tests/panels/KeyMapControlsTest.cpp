/*
 * Tests the key-map controls: a select panel holding a grid of device key buttons that is
 * rubber-band selected by dragging, plus key double-clicks, repaint rules, light colours,
 * attributes and factory creation. The fixture builds a window, a panel and six keys. Drag sends
 * press, moves and release to whichever widget was pressed, and RecordingWindow collects the
 * notifications the controls raise so that tests can count select-end and dbclick messages.
 * Selected reads each key's state in creation order, row by row, so an expected vector lists key 0
 * to key 5.
 */
#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/WindowUI.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/KeyMapControls.h"
#include "panels/SelectPanelUI.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace ravo {
namespace {

// A window that records the notifications its controls raise.
class RecordingWindow : public CWindowUI {
public:
    CDuiString GetSkinFile() const override { return ""; }
    // Timer notifications are dropped so that counts and the last recorded sender reflect only
    // notifications caused by the test's input.
    void Notify(TNotifyUI& msg) override {
        if (msg.sType != notify::kTimer) {
            seen.push_back({msg.sType, msg.pSender});
        }
    }
    // Compares each recorded type with the given text and returns how many match, or 0 when
    // nothing was recorded.
    int Count(const char* type) const {
        int n = 0;
        for (const auto& s : seen) {
            n += s.type == type;
        }
        return n;
    }
    struct Seen {
        CDuiString type;
        QWidget* sender;
    };
    std::vector<Seen> seen;
};

// Counts paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false never consumes the event, so the widget still paints while the paint is
    // counted.
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// The event carries a local position and the matching global one, and sendEvent delivers it at
// once, without an event loop or a shown window. `button` is the button that changed and `buttons`
// is the state after the event: a press has LeftButton in both, a move has NoButton with
// LeftButton held, and a release has LeftButton with nothing held.
void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), to->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}

// A 3 x 2 grid of 40 x 30 key buttons, 10 apart, in a panel inside a window.
class KeyMapFixture : public ::testing::Test {
protected:
    // The key at column c, row r spans x 10+50c to 49+50c and y 10+40r to 39+40r. So key 0 covers
    // x 10..49, y 10..39, key 4 covers x 60..99, y 50..79, and keys 2 and 5 start at x 110.
    void SetUp() override {
        window.resize(400, 300);
        panel = new CSelectPanelUI(&window);
        panel->setGeometry(0, 0, 400, 300);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                auto* key = new CDeviceKeyButtonUI(panel);
                key->setObjectName(QString("key_%1").arg(row * 3 + col));
                key->setGeometry(10 + col * 50, 10 + row * 40, 40, 30);
                keys.push_back(key);
            }
        }
    }

    // Press on `from` (a key or the panel), move to `to` in panel coordinates, release:
    // the mouse stays with the widget pressed, as Qt does.
    void Drag(QWidget* from, QPoint fromPanel, std::vector<QPoint> moves) {
        // Points are given in panel coordinates but must reach the pressed widget in its own
        // coordinates. For a key, mapFromParent subtracts the key's offset, so panel point (20,
        // 20) becomes (10, 10) inside key 0.
        auto local = [&](QPoint p) { return from == panel ? p : from->mapFromParent(p); };
        Send(from, QEvent::MouseButtonPress, local(fromPanel), Qt::LeftButton, Qt::LeftButton);
        for (QPoint p : moves) {
            Send(from, QEvent::MouseMove, local(p), Qt::NoButton, Qt::LeftButton);
        }
        // With no moves, the release lands on the press point, which makes the call a plain click.
        const QPoint end = moves.empty() ? fromPanel : moves.back();
        Send(from, QEvent::MouseButtonRelease, local(end), Qt::LeftButton, Qt::NoButton);
    }

    std::vector<bool> Selected() const {
        std::vector<bool> s;
        for (auto* k : keys) {
            s.push_back(k->IsSelected());
        }
        return s;
    }

    RecordingWindow window;
    CSelectPanelUI* panel = nullptr;
    std::vector<CDeviceKeyButtonUI*> keys;
};

// The rectangle x 20..75, y 20..60 overlaps keys 0, 1, 3 and 4 and stops short of x 110, where
// keys 2 and 5 begin. Key 5 ends unselected, so a drag replaces the earlier selection rather than
// adding to it.
TEST_F(KeyMapFixture, DragFromKeyToKeySelectsTouchedKeysOnly) {
    keys[5]->SetSelected(true);  // outside the drag: must be cleared
    // From inside key 0 to inside key 4 (row 1, column 1).
    Drag(keys[0], {20, 20}, {{40, 30}, {75, 60}});
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, false, true, true, false}));
    EXPECT_EQ(window.Count(CSelectPanelUI::kSelectEnd), 1);
    // The press began on key 0, yet the select end must come from the panel.
    EXPECT_EQ(window.seen.back().sender, panel);
    EXPECT_EQ(panel->SelectionRect(), QRect(QPoint(20, 20), QPoint(75, 60)));
}

// Normalised, the drag covers x 125..200, y 15..90. That overlaps only column 2 (x 110..149) in
// both rows, which are keys 2 and 5.
TEST_F(KeyMapFixture, DragUpwardsAndFromEmptyPanelNormalisesTheRectangle) {
    // From the empty area right of the grid up-left into key 2's column.
    Drag(panel, {200, 90}, {{180, 80}, {125, 15}});
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true, false, false, true}));
    EXPECT_EQ(window.Count(CSelectPanelUI::kSelectEnd), 1);
}

// The rectangle x 300..350, y 200..250 lies beyond the grid, which ends at x 149, y 79. It still
// raises one select end and clears key 0.
TEST_F(KeyMapFixture, DragOverNoKeyClearsTheSelection) {
    keys[0]->SetSelected(true);
    Drag(panel, {300, 200}, {{350, 250}});
    EXPECT_EQ(Selected(), std::vector<bool>(6, false));
    EXPECT_EQ(window.Count(CSelectPanelUI::kSelectEnd), 1);
}

// Neither click moves, so key 1 keeps its earlier selection and no select end is raised.
TEST_F(KeyMapFixture, PlainClickSelectsNothingAndRaisesNoSelectEnd) {
    keys[1]->SetSelected(true);
    Drag(keys[0], {20, 20}, {});
    Drag(panel, {300, 200}, {});
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(window.Count(CSelectPanelUI::kSelectEnd), 0);
}

TEST_F(KeyMapFixture, DisabledPanelDoesNotSelect) {
    panel->setEnabled(false);
    Drag(panel, {0, 0}, {{390, 290}});
    EXPECT_EQ(Selected(), std::vector<bool>(6, false));
    EXPECT_EQ(window.Count(CSelectPanelUI::kSelectEnd), 0);
}

// The press at (5, 5) in key 0 is panel point (15, 15). The rectangle to (70, 55) therefore
// overlaps keys 0, 1, 3 and 4, the same keys as the synthetic drag.
TEST_F(KeyMapFixture, RealMouseDragThroughTheWindowSystem) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mousePress(keys[0], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(keys[0], keys[0]->mapFromParent(QPoint(70, 55)));
    QTest::mouseRelease(keys[0], Qt::LeftButton, {}, keys[0]->mapFromParent(QPoint(70, 55)));
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, false, true, true, false}));
    EXPECT_EQ(window.Count(CSelectPanelUI::kSelectEnd), 1);
}

TEST_F(KeyMapFixture, DoubleClickRaisesDbclickOnlyWhenEnabled) {
    Send(keys[2], QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(window.Count("dbclick"), 1);
    EXPECT_TRUE(keys[2]->isDown());
    // This release lifts key 2 after the double-click left it down. The disabled key 3 must then
    // add no second dbclick.
    Send(keys[2], QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    keys[3]->setEnabled(false);
    Send(keys[3], QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(window.Count("dbclick"), 1);
}

TEST_F(KeyMapFixture, KeySetImageShownRepaintsOnlyOnChange) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    keys[0]->installEventFilter(&counter);
    QApplication::processEvents();
    // Paints caused by showing the window and installing the filter are processed first and then
    // discarded, so only the calls below are counted.
    counter.paints = 0;
    keys[0]->SetKeySetImageShown(true);  // already shown
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    keys[0]->SetKeySetImageShown(false);
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    EXPECT_FALSE(keys[0]->IsKeySetImageShown());
}

// The counter on key 1 checks that changing key 0 never repaints a neighbour. Each entry in
// `changes` differs from the one before in one field only: the colour, then the alpha, then the
// shown flag.
TEST_F(KeyMapFixture, ALightColourRepaintsTheKeyOnlyWhenItChanges) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    keys[0]->SetLightColour(0x102030, 200, true);
    PaintCounter first;
    PaintCounter second;
    keys[0]->installEventFilter(&first);
    keys[1]->installEventFilter(&second);
    QApplication::processEvents();
    first.paints = 0;
    second.paints = 0;
    // The same colour as a frame that did not change: nothing is painted.
    keys[0]->SetLightColour(0x102030, 200, true);
    QApplication::processEvents();
    EXPECT_EQ(first.paints, 0);
    // A new colour, a new strength, or the light switched off: this key only.
    const struct {
        quint32 colour;
        int alpha;
        bool shown;
    } changes[] = {{0x102031, 200, true}, {0x102031, 201, true}, {0x102031, 201, false}};
    for (const auto& change : changes) {
        first.paints = 0;
        keys[0]->SetLightColour(change.colour, change.alpha, change.shown);
        QApplication::processEvents();
        EXPECT_GE(first.paints, 1) << std::hex << change.colour << " " << change.alpha;
    }
    EXPECT_EQ(second.paints, 0) << "a neighbour is not repainted";
}

TEST_F(KeyMapFixture, KeysFollowThePanelsColourBehindThem) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    keys[0]->SetLightColour(0x102030, 200, true);
    keys[0]->repaint();
    // On a see-through panel the key lets the panel show at its corners.
    EXPECT_FALSE(keys[0]->testAttribute(Qt::WA_OpaquePaintEvent));
    // The panel turns solid: the key paints its corners itself, in the panel's colour.
    ui::SetBkColor(panel, 0xFF204060);
    keys[0]->repaint();
    EXPECT_TRUE(keys[0]->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(keys[0]->grab().toImage().pixel(0, 0), 0xFF204060u);
}

// A fresh key has light colour 255, alpha 200, its light off, its key-set image shown and no
// selection. SetAttribute accepts a colour value that is not hex and still returns true.
TEST(DeviceKeyButton, DefaultsAttributesAndLightColour) {
    CDeviceKeyButtonUI key;
    EXPECT_EQ(key.GetClass(), "DeviceKeyButton");
    EXPECT_EQ(key.LightColour(), 255u);
    EXPECT_EQ(key.LightAlpha(), 200);
    EXPECT_FALSE(key.IsLightShown());
    EXPECT_TRUE(key.IsKeySetImageShown());
    EXPECT_FALSE(key.IsSelected());

    EXPECT_TRUE(key.SetAttribute("lightimage", "file='light.png'"));
    EXPECT_TRUE(key.SetAttribute("keysetimage", "keyset.png"));
    EXPECT_TRUE(key.SetAttribute("gmnametextcolor", "#FF00FF00"));
    EXPECT_TRUE(key.SetAttribute("gmnametextcolor", "not hex"));
    EXPECT_EQ(key.GetLightImage(), "file='light.png'");
    EXPECT_EQ(key.GetKeySetImage(), "keyset.png");

    key.SetLightColour(0xFFFFFF, 255, true);
    EXPECT_TRUE(key.IsLightShown());
    EXPECT_EQ(key.LightAlpha(), 255);
    // After an alpha of 999, LightAlpha still reads 255.
    key.SetLightColour(0x0, 999, true);
    EXPECT_EQ(key.LightAlpha(), 255);
}

// In 0x20'40'10 the low byte 0x10 is red, the middle byte 0x40 is blue and the high byte 0x20 is
// green, as the packing comment below states.
TEST(DeviceKeyButton, PackedColourUnpacksToRedGreenBlue) {
    // Device objects pack red | blue << 8 | green << 16.
    const QColor c = CDeviceKeyButtonUI::UnpackLightColour(0x20'40'10, 128);
    EXPECT_EQ(c.red(), 0x10);
    EXPECT_EQ(c.blue(), 0x40);
    EXPECT_EQ(c.green(), 0x20);
    EXPECT_EQ(c.alpha(), 128);
}

// Each control must be creatable by its layout name, by its class name and by a lower-case
// spelling, and the lower-case lookup must produce the key button type.
TEST(KeyMapControls, FactoryMakesThemByLayoutAndClassName) {
    RegisterKeyMapControls();
    const auto& f = CControlFactory::Instance();
    for (const char* name : {"DeviceKeyButton", "CDeviceKeyButtonUI", "SelectPanel"}) {
        QWidget* w = f.CreateControl(name, nullptr);
        ASSERT_NE(w, nullptr) << name;
        delete w;
    }
    QWidget* key = f.CreateControl("devicekeybutton", nullptr);
    EXPECT_NE(dynamic_cast<CDeviceKeyButtonUI*>(key), nullptr);
    delete key;
}

}  // namespace
}  // namespace ravo
