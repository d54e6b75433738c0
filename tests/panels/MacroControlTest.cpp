// The macro panel on its own, built from its layout: recording positions and pauses, inserted
// mouse actions, moves, limits and saving.
#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/LayoutLoader.h"
#include "app/toolkit/MenuUI.h"
#include "app/toolkit/ResourceManager.h"
#include "panels/KeyMapControls.h"
#include "panels/MacroControlUI.h"
#include "profile/JsonFiles.h"
#include "profile/MacroLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ravo {
namespace {

// Each test builds the macro panel from its layout over a fresh macro in a temporary folder. The
// panel's clock reads `now`, so recorded pauses come from the values the test adds to `now` and
// not from real time.
class MacroControlTest : public ::testing::Test {
protected:
    // Runs once for the suite. It loads the skin resources next to the test binary and registers
    // the key-map controls and the macro control, so that the layout loader can create them.
    static void SetUpTestSuite() {
        CResourceManager& resources = CResourceManager::Instance();
        resources.SetResourcePath(QCoreApplication::applicationDirPath() + "/skin/");
        ASSERT_TRUE(resources.LoadResource("res.xml"));
        RegisterKeyMapControls(CControlFactory::Instance());
        CControlFactory::Instance().RegisterControl<CMacroControlUI>(CMacroControlUI::kClassName);
    }

    // A panel showing one macro with `rows` key rows (B press / release alternating, pause 7).
    void Build(int rows) {
        folder = dir.path() + "/";
        MacroLibrary library(folder);
        QString name;
        // Creates an empty macro, then saves the rows into macro 0, the first in the library.
        ASSERT_EQ(library.Create(&name), MacroLibrary::Result::Done);
        std::vector<Json::Value> events;
        for (int i = 0; i < rows; ++i)
            events.push_back(MakeMacroEvent(i % 2 == 0, 5, kMacroTypeKey, 7));
        ASSERT_EQ(library.Save(0, events), MacroLibrary::Result::Done);
        root.reset(CLayoutLoader::Load("XML\\CustomControlXML\\MacroControl.xml", nullptr));
        panel = dynamic_cast<CMacroControlUI*>(root.get());
        ASSERT_NE(panel, nullptr);
        panel->SetMacroFolder(folder);
        panel->LoadMacroList();
        // The macro list must be loaded, macro 0 selected and then shown before the panel holds
        // the rows, which ActionCount confirms.
        ASSERT_TRUE(ui::SelectItem(ui::FindControl(panel, "macro_name_list"), 0, false));
        panel->ShowSelectedMacro();
        ASSERT_EQ(panel->ActionCount(), rows);
        // The lambda captures `this`, so later changes to `now` reach the panel.
        panel->SetClock([this] { return now; });
    }
    void SetField(const char* name, const QString& text) {
        ui::SetText(ui::FindControl(panel, name), text);
    }
    QString Field(const char* name) { return ui::GetText(ui::FindControl(panel, name)).GetData(); }
    Json::Value Event(int row) {
        // Each row keeps its event as JSON text in its user data. Event parses that text back.
        return ParseJsonText(ui::GetUserData(panel->ActionRow(row)).GetData().toStdString());
    }
    // "d"/"u" + button of each row, e.g. "d5 u5 d8".
    std::string Rows() {
        std::string text;
        for (int i = 0; i < panel->ActionCount(); ++i) {
            const Json::Value e = Event(i);
            text += (text.empty() ? "" : " ") +
                    std::string(e["Action"].asString() == "down" ? "d" : "u") +
                    std::to_string(e["Button"].asInt());
        }
        return text;
    }
    std::string Delays() {
        std::string text;
        // Reads each row's delay edit, which shows what a user sees and can edit, rather than the
        // stored JSON.
        for (int i = 0; i < panel->ActionCount(); ++i)
            text += (i ? " " : "") + panel->ActionRow(i)->DelayEdit()->text().toStdString();
        return text;
    }
    static HookKeyRecord KeyC() { return HookKeyRecord{0x43, 0x2E, 0, 0, 0}; }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<QWidget> root;
    CMacroControlUI* panel = nullptr;
    qint64 now = 0;
};

// Across these cases, record mode 1 keeps the measured pause, 2 uses the 30 typed in the
// fixed-time field and 3 gives 0. A row's delay is the pause before the next event, so C's press
// gets 40 and its release, with nothing after it, gets 0. The 1000 ms before the press is never
// stored. The selection afterwards is the last inserted row when inserting after a row or
// appending, but the originally selected row, now shifted down, when inserting before. Without a
// selection, inserting after adds nothing. Replace leaves the release as the row's event.
TEST_F(MacroControlTest, RecordedRowsGoWhereThePositionSaysWithTheirPauses) {
    struct Case {
        const char* what;
        MacroPosition position;
        int selected;
        int recordMode;
        const char* rows;
        const char* delays;
        int selectedAfter;
    };
    // The macro holds d5 u5 d5 (pauses 7); C is pressed, 40 ms later released.
    const Case cases[] = {
        {"append, recorded pauses", MacroPosition::Append, -1, 1, "d5 u5 d5 d6 u6", "7 7 7 40 0",
         4},
        {"after row 0", MacroPosition::After, 0, 1, "d5 d6 u6 u5 d5", "7 40 0 7 7", 2},
        {"before row 1", MacroPosition::Before, 1, 1, "d5 d6 u6 u5 d5", "7 40 0 7 7", 3},
        {"before row 0", MacroPosition::Before, 0, 3, "d6 u6 d5 u5 d5", "0 0 7 7 7", 2},
        {"after without a selection", MacroPosition::After, -1, 1, "d5 u5 d5", "7 7 7", -1},
        {"constant pause", MacroPosition::Append, -1, 2, "d5 u5 d5 d6 u6", "7 7 7 30 30", 4},
        {"replace row 1", MacroPosition::Replace, 1, 1, "d5 u6 d5", "7 7 7", 1},
    };
    for (const Case& c : cases) {
        Build(3);
        panel->SelectAction(c.selected);
        SetField("macro_fixed_time_edit", "30");
        // The continue flag is set by the panel's first recorded event.
        panel->StartRecording(c.recordMode);
        now += 1000;
        panel->RecordKeyEvent(c.position, kHookKeyDown, KeyC());
        now += 40;
        panel->RecordKeyEvent(c.position, kHookKeyUp, KeyC());
        panel->StopRecording();
        EXPECT_EQ(Rows(), c.rows) << c.what;
        EXPECT_EQ(Delays(), c.delays) << c.what;
        EXPECT_EQ(panel->SelectedAction(), c.selectedAfter) << c.what;
        // The panel is dropped and the temporary folder wiped and recreated, so the next Build
        // starts from an empty library.
        root.reset();
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
    }
}

// A fixed time of 99999 is held to 65535 when recording starts. In mode 2 the first row's pause
// stays 0 until a second event arrives, and then both rows get 30.
TEST_F(MacroControlTest, TheFirstRowOfAnEmptyMacroWaitsForTheNextEventsPause) {
    Build(0);
    SetField("macro_fixed_time_edit", "99999");
    panel->StartRecording(2);
    EXPECT_EQ(Field("macro_fixed_time_edit"), "65535");
    SetField("macro_fixed_time_edit", "30");
    panel->StopRecording();
    panel->StartRecording(2);
    panel->RecordKeyEvent(MacroPosition::Append, kHookKeyDown, KeyC());
    EXPECT_EQ(Delays(), "0");
    panel->RecordKeyEvent(MacroPosition::Append, kHookKeyUp, KeyC());
    EXPECT_EQ(Delays(), "30 30");
    // Modifiers are type 9 with their bit; keys outside the table are left out.
    panel->RecordKeyEvent(MacroPosition::Append, kHookKeyDown, HookKeyRecord{0xA0, 0x2A, 0, 0, 0});
    panel->RecordKeyEvent(MacroPosition::Append, kHookKeyDown, HookKeyRecord{0, 0x7F, 0, 0, 0});
    panel->StopRecording();
    ASSERT_EQ(panel->ActionCount(), 3);
    EXPECT_EQ(Event(2)["Type"].asInt(), kMacroTypeModifier);
    EXPECT_EQ(Event(2)["Button"].asInt(), 2);
    // Not recording: the hook's events are ignored.
    panel->RecordKeyEvent(MacroPosition::Append, kHookKeyDown, KeyC());
    EXPECT_EQ(panel->ActionCount(), 3);
}

// Build(5) gives d5 u5 d5 u5 d5. The click's two rows go after the selected row 2. Event 3's pause
// of 50 is the fixed-time field's value from the layout, since this test never sets it.
TEST_F(MacroControlTest, InsertedMouseActionsAndMoves) {
    Build(5);
    panel->SelectAction(2);
    // back_click: press at 3, release at 4, each selected in turn, with the constant pause.
    ASSERT_TRUE(panel->InsertMouseAction(0x20B, 1));
    ASSERT_TRUE(panel->InsertMouseAction(0x20C, 1));
    EXPECT_EQ(Rows(), "d5 u5 d5 d8 u8 u5 d5");
    EXPECT_EQ(panel->SelectedAction(), 4);
    EXPECT_EQ(Event(3)["Delay"].asString(), "50");
    // A move of 300 is limited to the field's 255 and says so; the field shows what was used.
    SetField("mouse_x_left_edit", "300");
    // Inserted after the selected row 4, the move becomes row 5, and the next insert becomes row
    // 6.
    ASSERT_TRUE(panel->InsertMouseAction(0x200, 0));
    EXPECT_EQ(Event(5)["Type"].asInt(), kMacroTypeMoveX);
    EXPECT_EQ(Event(5)["Button"].asInt(), 255);
    EXPECT_EQ(Event(5)["Action"].asString(), "down");
    EXPECT_EQ(Field("mouse_x_left_edit"), "255");
    EXPECT_FALSE(panel->Note().isEmpty());
    SetField("mouse_y_down_edit", "12");
    ASSERT_TRUE(panel->InsertMouseAction(0x200, 3));
    EXPECT_EQ(Event(6)["Type"].asInt(), kMacroTypeMoveY);
    EXPECT_EQ(Event(6)["Action"].asString(), "up");
    EXPECT_EQ(Event(6)["Button"].asInt(), 12);
}

// Row 3 is marked with pause 99 so that its movement can be followed. Moving the top row up or the
// bottom row down changes nothing. Moving down from row 1 swaps two rows of 7, and the selection
// follows the moved row to 2. Deleting the last row selects the one before it.
TEST_F(MacroControlTest, MovesKeepEventsAndStopAtTheEnds) {
    Build(4);  // d5 u5 d5 u5
    panel->ActionRow(3)->DelayEdit()->setText("99");
    struct Step {
        void (CMacroControlUI::*op)();
        int selected;
        int selectedAfter;
        const char* delays;
    };
    const Step steps[] = {
        {&CMacroControlUI::MoveActionUp, 0, 0, "7 7 7 99"},
        {&CMacroControlUI::MoveActionDown, 3, 3, "7 7 7 99"},
        {&CMacroControlUI::MoveActionUp, 3, 2, "7 7 99 7"},
        {&CMacroControlUI::MoveActionToTop, 2, 0, "99 7 7 7"},
        {&CMacroControlUI::MoveActionToBottom, 0, 3, "7 7 7 99"},
        {&CMacroControlUI::MoveActionDown, 1, 2, "7 7 7 99"},
        {&CMacroControlUI::DeleteAction, 3, 2, "7 7 7"},
    };
    for (const Step& s : steps) {
        panel->SelectAction(s.selected);
        (panel->*s.op)();
        EXPECT_EQ(panel->SelectedAction(), s.selectedAfter);
        EXPECT_EQ(Delays(), s.delays);
    }
    panel->DeleteAllActions();
    EXPECT_EQ(panel->ActionCount(), 0);
}

// Saving holds the 70000 pause to 65535 and writes it back to the edit. It drops the row without
// an event and the row with broken JSON. The mouse row inserted after row 2 is kept, so two events
// remain.
TEST_F(MacroControlTest, SavingKeepsGoodRowsAndLimitsPauses) {
    Build(3);
    panel->ActionRow(0)->DelayEdit()->setText("70000");
    panel->ActionRow(1)->DelayEdit()->setText("");
    ui::SetUserData(panel->ActionRow(1), "");  // a row without an event
    ui::SetUserData(panel->ActionRow(2), "{ broken");
    panel->SelectAction(2);
    ASSERT_TRUE(panel->InsertMouseAction(0x201, 0));
    QString error;
    ASSERT_TRUE(panel->SaveSelectedMacro(&error)) << error.toStdString();
    MacroLibrary library(folder);
    ASSERT_TRUE(library.Load());
    const Json::Value events = LoadJsonFile(library.MacroFilePath(0))["Events"];
    ASSERT_EQ(events.size(), 2u);  // the rows after the bad ones are kept, without holes
    EXPECT_EQ(events[0]["Delay"].asString(), "65535");
    EXPECT_EQ(events[1]["Type"].asInt(), kMacroTypeMouseButton);
    EXPECT_EQ(panel->ActionRow(0)->DelayEdit()->text(), "65535");
}

TEST_F(MacroControlTest, RowsShowTheNamesOfKeysButtonsAndMoves) {
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage("lan_en.xml"));
    Build(0);
    panel->StartRecording(1);
    const HookKeyRecord shift{0xA0, 0x2A, 0, 0, 0};
    const HookKeyRecord a{0x41, 0x1E, 0, 0, 0};
    panel->RecordKeyEvent(MacroPosition::Append, kHookKeyDown, shift);
    now += 35;
    panel->RecordKeyEvent(MacroPosition::Append, kHookKeyDown, a);
    now += 82;
    panel->RecordKeyEvent(MacroPosition::Append, kHookKeyUp, a);
    now += 20;
    panel->RecordKeyEvent(MacroPosition::Append, kHookKeyUp, shift);
    now += 150;
    // The extra button number sits in the high 16 bits, so 1u << 16 is extra button 1, which shows
    // as Back button. With 3u << 16 no row is added.
    panel->RecordMouseEvent(MacroPosition::Append, kHookExtraDown,
                            HookMouseRecord{0, 0, 1u << 16, 0});
    now += 60;
    panel->RecordMouseEvent(MacroPosition::Append, kHookExtraUp,
                            HookMouseRecord{0, 0, 1u << 16, 0});
    // An extra button other than back and forward is not recorded.
    panel->RecordMouseEvent(MacroPosition::Append, kHookExtraDown,
                            HookMouseRecord{0, 0, 3u << 16, 0});
    panel->StopRecording();
    SetField("mouse_y_up_edit", "40");
    ASSERT_TRUE(panel->InsertMouseAction(0x200, 2));
    const struct {
        const char* caption;
        const char* action;
    } expected[] = {{"Left Shift", "Press"},   {"A", "Press"},           {"A", "Release"},
                    {"Left Shift", "Release"}, {"Back button", "Press"}, {"Back button", "Release"},
                    {"Move up", "40"}};
    ASSERT_EQ(panel->ActionCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(panel->ActionRow(i)->Caption()->text().toStdString(), expected[i].caption) << i;
        EXPECT_EQ(panel->ActionRow(i)->ActionLabel()->text().toStdString(), expected[i].action)
            << i;
    }
    // Each pause is the time to the next recorded event. Back's release gets 0 because the ignored
    // third extra event adds no pause. The inserted move gets the fixed-time 50.
    EXPECT_EQ(Delays(), "35 82 20 150 60 0 50");
    // A picture of the editor for a person to look at (under a real X server).
    if (const QByteArray out = qgetenv("RAVO_MACRO_SCREENSHOT"); !out.isEmpty()) {
        root->resize(839, 306);
        QPalette dark = root->palette();
        dark.setColor(QPalette::Window, QColor(0x1C, 0x1D, 0x23));
        root->setPalette(dark);
        root->setAutoFillBackground(true);
        root->show();
        QTest::qWait(200);
        EXPECT_TRUE(root->grab().save(QString::fromLocal8Bit(out)));
    }
}

TEST_F(MacroControlTest, TheActionMenuOffersEveryItem) {
    QString error;
    std::unique_ptr<QMenu> menu(
        CMenuUI::Build("XML\\Menus\\macro_action_menu.xml", nullptr, &error));
    ASSERT_NE(menu, nullptr) << error.toStdString();
    QStringList names;
    // findChildren also reaches actions held in submenus, whereas menu->actions() below lists only
    // the top level.
    for (QAction* action : menu->findChildren<QAction*>())
        names.push_back(action->objectName());
    for (const char* item : {"redio_previous_record_time",
                             "redio_previous_constant_time",
                             "redio_previous_ignore_time",
                             "redio_later_record_time",
                             "redio_later_constant_time",
                             "redio_later_ignore_time",
                             "macro_action_edit",
                             "left_down",
                             "left_up",
                             "left_click",
                             "right_down",
                             "right_up",
                             "right_click",
                             "middle_down",
                             "middle_up",
                             "middle_click",
                             "forward_down",
                             "forward_up",
                             "forward_click",
                             "back_down",
                             "back_up",
                             "back_click"})
        EXPECT_TRUE(names.contains(item)) << item;
    // The three groups are submenus of the menu shown.
    int submenus = 0;
    for (QAction* action : menu->actions())
        submenus += action->menu() != nullptr ? 1 : 0;
    EXPECT_EQ(submenus, 3);
}

// One insert reaches kMaxMacroEvents. A second insert is refused, and a recorded key at the limit
// adds no row.
TEST_F(MacroControlTest, NoMoreThan4000Actions) {
    Build(kMaxMacroEvents - 1);
    panel->SelectAction(0);
    EXPECT_TRUE(panel->InsertMouseAction(0x201, 0));
    EXPECT_FALSE(panel->InsertMouseAction(0x202, 0));
    panel->StartRecording(3);
    panel->RecordKeyEvent(MacroPosition::Append, kHookKeyDown, KeyC());
    panel->StopRecording();
    EXPECT_EQ(panel->ActionCount(), kMaxMacroEvents);
}

}  // namespace
}  // namespace ravo
