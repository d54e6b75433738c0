// The colour picker window, driven by control name while its modal loop runs: the fields,
// presets and favourites, the palette file, and what OK and Cancel give back.
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "panels/ColorSelectWnd.h"
#include "profile/ColourOptionFile.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace ravo {
namespace {

// Each test starts from the default palette: the skin loads once per suite, and the language is
// reloaded and the user's palette file deleted before every test.
class ColorSelectWndTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. If the resources fail to load, the ASSERT stops setup here.
    static void SetUpTestSuite() {
        CResourceManager& resources = CResourceManager::Instance();
        resources.SetResourcePath(QCoreApplication::applicationDirPath() + "/skin/");
        ASSERT_TRUE(resources.LoadResource("res.xml"));
    }
    void SetUp() override {
        ASSERT_TRUE(CResourceManager::Instance().LoadLanguage("lan_en.xml"));
        // With the palette file gone, favourites and the preset index start from the defaults the
        // picker writes itself.
        QFile::remove(UserFile());
    }
    // The observer lambda captures Pick's locals by reference, so it must not outlive the call
    // that installed it.
    void TearDown() override { SetColourPickerObserver({}); }

    static QString UserFile() { return UserDataFolder() + kColourOptionFile; }

    // Opens the picker on `colour`, runs `steps` inside it, then presses `button`.
    bool Pick(uint32_t colour, const std::function<void(CColorSelectWnd&)>& steps,
              const char* button, uint32_t* chosen) {
        // Set from inside the observer, so a picker that never opened fails the test rather than
        // skipping the checks.
        bool ran = false;
        // The observer runs while the modal loop is live. Clicking `button` after `steps` is what
        // ends the loop and lets PickColour return.
        SetColourPickerObserver([&](CColorSelectWnd& w) {
            ran = true;
            steps(w);
            ui::SendNotify(w.FindControl(button), "click");
        });
        // Returns true for "okbtn" and false for "laterbtn" or "closebtn", as the tests below
        // expect.
        const bool ok = PickColour(nullptr, colour, 96, chosen);
        EXPECT_TRUE(ran);
        return ok;
    }
    static void Choose(CColorSelectWnd& w, const QString& name) {
        ui::SetSelected(w.FindControl(name), true, true);
    }
    static void Leave(CColorSelectWnd& w, const char* field, const QString& text) {
        // The window reads a field only when it loses focus, so the text is set first and then
        // "killfocus" is sent.
        ui::SetText(w.FindControl(field), text);
        ui::SendNotify(w.FindControl(field), "killfocus");
    }
};

// Red 0x12 of 0xFF123456 shows as "18". Zero stays 0, an empty blue field reads back as "0", and a
// green of 300 is shown and stored as 255. The colour becomes 0xFF00FF00, with alpha 0xFF kept
// from the start colour.
TEST_F(ColorSelectWndTest, FieldsAboveAByteShow255AndSetTheColour) {
    uint32_t chosen = 0;
    QString shownGreen;
    uint32_t current = 0;
    ASSERT_TRUE(Pick(
        0xFF123456u,
        [&](CColorSelectWnd& w) {
            EXPECT_EQ(ui::GetText(w.FindControl("color_edit_r")).GetData(), "18");
            Leave(w, "color_edit_r", "0");
            Leave(w, "color_edit_b", "");
            Leave(w, "color_edit_g", "300");
            shownGreen = ui::GetText(w.FindControl("color_edit_g")).GetData();
            current = w.CurrentColour();
            EXPECT_EQ(ui::GetText(w.FindControl("color_edit_b")).GetData(), "0");
        },
        "okbtn", &chosen));
    EXPECT_EQ(shownGreen, "255");
    EXPECT_EQ(current, 0xFF00FF00u);
    EXPECT_EQ(chosen, 0xFF00FF00u);
}

TEST_F(ColorSelectWndTest, AnEmptyFavouriteTakesTheNextPresetAndPersists) {
    uint32_t preset = 0;
    uint32_t chosen = 0;
    // Cancelled: nothing is returned, but the favourite stays filled.
    EXPECT_FALSE(Pick(
        0xFF000000u,
        [&](CColorSelectWnd& w) {
            // A fresh palette has none of the 20 favourite slots selected and no favourite index.
            for (int i = 0; i < 20; ++i)
                EXPECT_FALSE(
                    ui::IsSelected(w.FindControl(QString("collect_color_option_%1").arg(i))));
            EXPECT_EQ(w.FavouriteIndex(), -1);
            // Selecting an empty slot, then a preset, copies the preset's colour into slot 2 and
            // marks the slot with user data "1".
            Choose(w, "collect_color_option_2");
            preset = ui::GetBkColor(w.FindControl("color_option_7"));
            Choose(w, "color_option_7");
            QWidget* favourite = w.FindControl("collect_color_option_2");
            EXPECT_EQ(ui::GetBkColor(favourite), preset);
            EXPECT_EQ(ui::GetUserData(favourite).GetData(), "1");
        },
        "laterbtn", &chosen));
    // Cancelling leaves `chosen` untouched, but the palette file is still written.
    EXPECT_EQ(chosen, 0u);
    const Json::Value doc = LoadJsonFile(UserFile());
    const auto favourites = ColourOptionFile::Favourites(doc);
    EXPECT_EQ(favourites[2].colour, preset);
    EXPECT_EQ(favourites[2].userData, "1");
    EXPECT_EQ(ColourOptionFile::PresetIndex(doc), 7);

    // Reopened: the favourite shows its colour, none is selected, an unmarked one is white;
    // choosing it and pressing OK gives its colour though the current colour stays.
    uint32_t current = 0;
    // A second session reads back the palette saved by the cancelled first one.
    ASSERT_TRUE(Pick(
        0xFF0000FFu,
        [&](CColorSelectWnd& w) {
            EXPECT_EQ(ui::GetBkColor(w.FindControl("collect_color_option_2")), preset);
            // Slot 5 was never filled, so it shows white.
            EXPECT_EQ(ui::GetBkColor(w.FindControl("collect_color_option_5")), 0xFFFFFFFFu);
            EXPECT_FALSE(ui::IsSelected(w.FindControl("collect_color_option_2")));
            Choose(w, "collect_color_option_2");
            current = w.CurrentColour();
        },
        "okbtn", &chosen));
    // Choosing a favourite leaves the current colour at the start colour 0xFF0000FF, yet OK
    // returns the favourite's colour.
    EXPECT_EQ(current, 0xFF0000FFu);
    EXPECT_EQ(chosen, preset);
}

TEST_F(ColorSelectWndTest, AnUnreadablePaletteFileStartsFromTheDefault) {
    {
        QFile f(UserFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A truncated JSON document, so the file cannot be parsed.
        f.write("{ \"coloroptioninfo\": ");
    }
    uint32_t chosen = 0;
    EXPECT_FALSE(Pick(
        0xFF000000u, [&](CColorSelectWnd& w) { Choose(w, "color_option_3"); }, "closebtn",
        &chosen));
    const Json::Value doc = LoadJsonFile(UserFile());
    ASSERT_TRUE(doc.isObject());
    // Closing rewrites the file from the default palette, with 20 favourite slots, and records
    // preset 3.
    EXPECT_EQ(doc["coloroptioninfo"]["palletDialogcollectcoloroption"].size(), 20u);
    EXPECT_EQ(ColourOptionFile::PresetIndex(doc), 3);
}

TEST_F(ColorSelectWndTest, DpiOutsideTheAcceptedValuesUses96) {
    CColorSelectWnd window;
    ASSERT_TRUE(window.Create(nullptr, "PalletDialog", 0, 0, 800, 572));
    // 100 is refused and 96 is used instead. 144 is accepted, and Dpi() reports it afterwards.
    EXPECT_EQ(window.SetDpi(100), 96);
    EXPECT_EQ(window.SetDpi(144), 144);
    EXPECT_EQ(window.Dpi().GetDPI(), 144);
}

}  // namespace
}  // namespace ravo
