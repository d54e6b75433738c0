// The shooting panel on its own, built from its layout: bullets edited through the fields,
// limits shown, guns restored, imported, exported and written through the writer.
#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/LayoutLoader.h"
#include "app/toolkit/ResourceManager.h"
#include "devices/mouse/page/ShootControlUI.h"
#include "profile/JsonFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ravo {
namespace {

// Counts its calls and returns `result` unchanged; the writing test sets `result` to check that
// WriteToMouse passes it through.
class RecordingWriter : public IShootWriter {
public:
    int32_t WriteShootData(QString*) override {
        ++calls;
        return result;
    }
    int calls = 0;
    int32_t result = 1;
};

class ShootControlTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The controls are registered before any layout is loaded, so
    // CLayoutLoader can build the panel from ShootControl.xml.
    static void SetUpTestSuite() {
        CResourceManager& resources = CResourceManager::Instance();
        resources.SetResourcePath(QCoreApplication::applicationDirPath() + "/skin/");
        ASSERT_TRUE(resources.LoadResource("res.xml"));
        RegisterShootControls(CControlFactory::Instance());
    }
    // The folders must be set before LoadShootPanel. The user folder lies in a fresh temporary
    // directory, so every test starts with no user files and opens on the defaults.
    void SetUp() override {
        ASSERT_TRUE(CResourceManager::Instance().LoadLanguage("lan_en.xml"));
        ASSERT_TRUE(QDir().mkpath(user));
        root.reset(CLayoutLoader::Load("XML\\CustomControlXML\\ShootControl.xml", nullptr));
        panel = dynamic_cast<CShootControlUI*>(root.get());
        ASSERT_NE(panel, nullptr);
        panel->SetShootFolders(user, QCoreApplication::applicationDirPath() + "/DefaultData/");
        panel->SetWriter(&writer);
        ASSERT_TRUE(panel->LoadShootPanel());
        panel->SelectGun(0);
        panel->SelectBullet(0);
    }
    QWidget* Find(const char* name) { return ui::FindControl(panel, name); }
    QString Text(const char* name) { return ui::GetText(Find(name)).GetData(); }
    void Type(const char* name, const QString& text) { ui::SetText(Find(name), text); }

    QTemporaryDir dir;
    // Depends on declaration order: `dir` is built before this initializer reads its path.
    QString user = dir.path() + "/mouse/";
    // Owns the loaded layout; `panel` is only a cast view of the same object.
    std::unique_ptr<QWidget> root;
    CShootControlUI* panel = nullptr;
    RecordingWriter writer;
};

TEST_F(ShootControlTest, OpensOnTheShippedGunsWithTheFirstBulletShown) {
    for (int n = 0; n < kShootGunCount; ++n)
        EXPECT_FALSE(panel->Files().LoadGun(n).isNull()) << n;
    EXPECT_TRUE(ui::IsSelected(Find("shoot_gun_op_0")));
    EXPECT_TRUE(ui::IsSelected(Find("bullet_op_0")));
    // The index field is one-based, so bullet 0 shows as "1".
    EXPECT_EQ(Text("bullet_select_index"), "1");
    const ShootBullet first = ReadShootBullet(panel->Files().LoadGun(0), 0);
    EXPECT_EQ(Text("bullet_y_eidt"), QString::number(first.y));
    EXPECT_EQ(Text("bullet_delay_eidt"), QString::number(first.pause));
    EXPECT_EQ(Text("bullet_y_check"), first.up ? "Move up" : "Move down");
}

TEST_F(ShootControlTest, BulletTwoFromTheFieldsWritesItsSixEvents) {
    panel->SelectGun(2);
    panel->SelectBullet(2);
    const Json::Value before = panel->Files().LoadGun(2);
    ui::SetSelected(Find("bullet_x_check"), true, false);
    ui::SetSelected(Find("bullet_y_check"), false, false);
    Type("bullet_x_eidt", "3");
    Type("bullet_y_eidt", "7");
    Type("bullet_delay_eidt", "40");
    ASSERT_TRUE(panel->SaveBullet());
    panel->RefreshDirectionTexts();
    EXPECT_EQ(Text("bullet_x_check"), "Move left");
    EXPECT_EQ(Text("bullet_y_check"), "Move down");
    const Json::Value gun = panel->Files().LoadGun(2);
    Json::Value expected = before;
    // The expected gun is `before` with only bullet 2 rewritten, so any stray change to another
    // bullet fails the comparison.
    WriteShootBullet(expected, 2, ShootBullet{true, 3, false, 7, 40});
    EXPECT_EQ(gun, expected);
    EXPECT_EQ(gun["Events"][14]["Action"].asString(), "down");
    EXPECT_EQ(gun["Events"][15]["Delay"].asInt(), 40);
    EXPECT_EQ(panel->Note(), "");
    // The other guns are untouched.
    EXPECT_EQ(ReadShootBullet(panel->Files().LoadGun(0), 2),
              ReadShootBullet(panel->Files().DefaultGun(0), 2));
}

// Out-of-range values are clamped and written back into the fields: 300 becomes 255 and 99999
// becomes 65535. The in-range 12 is kept, and the note names the allowed range.
TEST_F(ShootControlTest, ValuesBeyondTheMouseAreClampedAndShown) {
    panel->SelectBullet(4);
    Type("bullet_x_eidt", "300");
    Type("bullet_y_eidt", "12");
    Type("bullet_delay_eidt", "99999");
    ASSERT_TRUE(panel->SaveBullet());
    EXPECT_EQ(Text("bullet_x_eidt"), "255");
    EXPECT_EQ(Text("bullet_delay_eidt"), "65535");
    EXPECT_TRUE(panel->Note().contains("0–255")) << panel->Note().toStdString();
    const ShootBullet b = ReadShootBullet(panel->Files().LoadGun(0), 4);
    EXPECT_EQ(b.x, 255);
    EXPECT_EQ(b.y, 12);
    EXPECT_EQ(b.pause, 65535);
}

// Selection clamps instead of wrapping: "previous" at 0 stays at 0, "next" at 29 stays at 29,
// shown as "30", and gun 7 becomes 3. The image tab follows the gun.
TEST_F(ShootControlTest, BulletNumbersStayWithinTheGun) {
    panel->SelectBullet(0);
    panel->SelectPreviousBullet();
    EXPECT_EQ(panel->SelectedBullet(), 0);
    panel->SelectBullet(29);
    panel->SelectNextBullet();
    EXPECT_EQ(panel->SelectedBullet(), 29);
    EXPECT_EQ(Text("bullet_select_index"), "30");
    panel->SelectGun(7);
    EXPECT_EQ(panel->SelectedGun(), 3);
    EXPECT_EQ(ui::GetCurTab(Find("shoot_image_display_switch")), 3);
}

TEST_F(ShootControlTest, AMalformedImportIsRefusedAndTheGunKept) {
    const QString bad = dir.path() + "/bad.shoot";
    Json::Value doc(Json::objectValue);
    // The gun file has a single event that lacks the other fields, so the import must refuse it.
    doc["Events"][0]["Action"] = "down";
    ASSERT_TRUE(WriteJsonFile(doc, bad));
    const Json::Value before = panel->Files().LoadGun(0);
    EXPECT_FALSE(panel->ImportGun(bad));
    EXPECT_EQ(panel->Files().LoadGun(0), before);
    EXPECT_FALSE(panel->Note().isEmpty());

    // The panel's own export of gun 0 must import into gun 1 unchanged and clear the error note.
    const QString exported = dir.path() + "/gun0.shoot";
    ASSERT_TRUE(panel->ExportGun(exported));
    panel->SelectGun(1);
    ASSERT_TRUE(panel->ImportGun(exported));
    EXPECT_EQ(panel->Files().LoadGun(1), before);
    EXPECT_EQ(panel->Note(), "");
}

TEST_F(ShootControlTest, ResetBringsBackTheDefaultGun) {
    panel->SelectBullet(1);
    Type("bullet_y_eidt", "200");
    ASSERT_TRUE(panel->SaveBullet());
    ASSERT_TRUE(panel->ResetGun());
    EXPECT_EQ(panel->Files().LoadGun(0), panel->Files().DefaultGun(0));
    EXPECT_EQ(Text("bullet_y_eidt"),
              QString::number(ReadShootBullet(panel->Files().DefaultGun(0), 1).y));
}

// WriteToMouse saves the fields before calling the writer, so the typed 8 is already in the file.
// It returns the writer's result, sets a note on the negative result, and returns 0 when no writer
// is set.
TEST_F(ShootControlTest, WritingSavesTheFieldsFirstAndReportsTheWritersResult) {
    panel->SelectBullet(3);
    Type("bullet_x_eidt", "8");
    EXPECT_EQ(panel->WriteToMouse(), 1);
    EXPECT_EQ(writer.calls, 1);
    EXPECT_EQ(ReadShootBullet(panel->Files().LoadGun(0), 3).x, 8);
    writer.result = -101;
    EXPECT_EQ(panel->WriteToMouse(), -101);
    EXPECT_FALSE(panel->Note().isEmpty());
    panel->SetWriter(nullptr);
    EXPECT_EQ(panel->WriteToMouse(), 0);
}

}  // namespace
}  // namespace ravo
