// The skin popup and the background of the main window, driven through the popup's controls.
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "app/windows/SkinFrame.h"
#include "app/windows/SkinObserver.h"
#include "profile/DataFolders.h"
#include "tests/app/shell/MainWndFixture.h"
#include "tests/support/TempXdgDirs.h"

#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QSettings>

#include <memory>
#include <vector>

namespace ravo {
namespace {

// Appends its id to the shared log each time it receives, then runs the optional hook. The hook
// lets a test act from inside a broadcast.
struct Recorder : SkinReceiver {
    Recorder(std::vector<int>* log, int id) : log(log), id(id) {}
    int Receive(SkinChangedParam) override {
        log->push_back(id);
        if (onReceive)
            onReceive();
        return 1;
    }
    std::vector<int>* log;
    int id;
    std::function<void()> onReceive;
};

TEST(SkinObserverTest, ReceiversHearInOrderAndLeaveWhenGone) {
    SkinObserver observer;
    std::vector<int> log;
    auto first = std::make_unique<Recorder>(&log, 1);
    Recorder second(&log, 2);
    Recorder third(&log, 3);
    observer.AddReceiver(first.get());
    observer.AddReceiver(&second);
    observer.AddReceiver(&third);
    // Adding `second` again leaves it once in the list, so the first broadcast logs 1, 2, 3 with
    // no repeat.
    observer.AddReceiver(&second);  // once only
    observer.Broadcast({});
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));

    // A receiver that is destroyed is no longer called; one that leaves while it receives
    // does not keep the others from hearing.
    first.reset();
    // `second` removes itself during the broadcast. It is still logged and `third` still hears,
    // giving {2, 3}. The next broadcast reaches only 3, which leaves one receiver.
    second.onReceive = [&] { observer.RemoveReceiver(&second); };
    log.clear();
    observer.Broadcast({});
    EXPECT_EQ(log, (std::vector<int>{2, 3}));
    log.clear();
    observer.Broadcast({});
    EXPECT_EQ(log, (std::vector<int>{3}));
    EXPECT_EQ(observer.Count(), 1u);
}

class SkinTest : public test::MainWndFixture {
protected:
    // `root` is the main window's root widget. Its background image and colour are what the tests
    // read.
    void SetUp() override {
        MainWndFixture::SetUp();
        WaitShown();
        root = window->GetRoot();
    }
    // The chooser is cleared before teardown, so a test's lambda, which refers to that test's
    // locals, is not kept past the test.
    void TearDown() override {
        CSkinFrame::SetImageChooser({});
        MainWndFixture::TearDown();
    }

    // Clicking "skinbtn" while a popup is open closes it (see OnePopupAtATime), so the button is
    // clicked only when no popup is open.
    CSkinFrame* OpenFrame() {
        if (!window->SkinFrame())
            Click("skinbtn");
        return window->SkinFrame();
    }
    // The `index`th control named `name` of a fresh popup, clicked.
    void ClickInFrame(const char* name, int index = 0) {
        CSkinFrame* frame = OpenFrame();
        ASSERT_NE(frame, nullptr);
        const auto buttons = frame->findChildren<QAbstractButton*>(name);
        ASSERT_GT(buttons.size(), index) << name;
        buttons[index]->click();
    }
    // Reads SKINIMAGE/<key> from the skin ini file. A missing key gives an empty string.
    static QString IniValue(const char* key) {
        QSettings ini(SkinSettingsPath(), QSettings::IniFormat);
        return ini.value(QStringLiteral("SKINIMAGE/") + key).toString();
    }
    // An image background must carry no colour: a colour value of 0.
    void ExpectImage(const QString& image) {
        EXPECT_EQ(ui::GetBkImage(root).GetData(), image);
        EXPECT_EQ(ui::GetBkColor(root), 0u);
    }

    test::TempXdgDirs xdg;
    QWidget* root = nullptr;
};

TEST_F(SkinTest, OnePopupAtATime) {
    Click("skinbtn");
    QPointer<CSkinFrame> frame = window->SkinFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    // The frame is a Qt::Popup. The second click closes it, the third opens a new one, and exactly
    // one frame child remains.
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::Popup));
    // A second click closes it instead of piling another one on top.
    Click("skinbtn");
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); }, 2000));
    EXPECT_EQ(window->SkinFrame(), nullptr);
    Click("skinbtn");
    EXPECT_NE(window->SkinFrame(), nullptr);
    EXPECT_EQ(window->findChildren<CSkinFrame*>().size(), 1);
}

TEST_F(SkinTest, ColourThenImageThenReset) {
    ExpectImage("common/background.png");

    CSkinFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    // value(1) takes the second swatch, or null when there are fewer than two. A colour of 0 is
    // refused because ExpectImage reads 0 as "no colour".
    QAbstractButton* swatch = frame->findChildren<QAbstractButton*>("skin_color_btn").value(1);
    ASSERT_NE(swatch, nullptr);
    const quint32 colour = ui::GetBkColor(swatch);
    ASSERT_NE(colour, 0u);
    swatch->click();
    EXPECT_EQ(ui::GetBkColor(root), colour);
    EXPECT_EQ(ui::GetBkImage(root).GetData(), QString());
    // And it shows: nothing in the page area covers the background.
    const QImage shot = window->grab().toImage();
    // The sample point is centred horizontally, 8 px above the bottom edge. Its colour must equal
    // the swatch's colour, with alpha ignored by comparing rgb().
    const QColor seen = shot.pixelColor(shot.width() / 2, shot.height() - 8);
    EXPECT_EQ(seen.rgb(), QColor::fromRgba(colour).rgb());
    EXPECT_FALSE(QFile::exists(SkinSettingsPath())) << "colours are not written";

    QAbstractButton* picture = frame->findChildren<QAbstractButton*>("skin_image_btn").value(0);
    ASSERT_NE(picture, nullptr);
    // The image path comes from the button's user data. It must name an image the resource manager
    // can load.
    const QString image = ui::GetUserData(picture).GetData();
    ASSERT_FALSE(image.isEmpty());
    EXPECT_FALSE(CResourceManager::Instance().GetImage(image).isNull()) << "shipped image";
    picture->click();
    ExpectImage(image);
    // A chosen shipped image is written with FLAGS 1. Reset writes FLAGS 0 along with the default
    // image path.
    EXPECT_EQ(IniValue("FLAGS"), "1");
    EXPECT_EQ(IniValue("IMAGE"), image);

    ClickInFrame("skin_reset");
    ExpectImage("common/background.png");
    EXPECT_EQ(IniValue("FLAGS"), "0");
    EXPECT_EQ(IniValue("IMAGE"), "common/background.png");
}

TEST_F(SkinTest, TabsShowImagesOrColours) {
    CSkinFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    ClickInFrame("skin_color");
    EXPECT_EQ(ui::GetCurTab(frame->FindControl("skin_tab")), 1);
    ClickInFrame("skin_image");
    EXPECT_EQ(ui::GetCurTab(frame->FindControl("skin_tab")), 0);
}

// A picture of the user's: taken when it is a readable image of a sensible size, refused with a
// message otherwise; a cancelled dialog changes nothing.
TEST_F(SkinTest, CustomImage) {
    // The files cover each outcome: a valid 64x40 picture, one a pixel wider than kMaxImageSide, a
    // text file with a .png name, the first 40 bytes of the valid picture, and a picture with
    // quotes in its name.
    const QString folder = xdg.root() + "/pictures/";
    QDir().mkpath(folder);
    QImage(64, 40, QImage::Format_RGB32).save(folder + "mine.png");
    QImage(CSkinFrame::kMaxImageSide + 1, 2, QImage::Format_RGB32).save(folder + "wide.png");
    QFile text(folder + "notes.png");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    QFile truncated(folder + "cut.png");
    {
        QFile whole(folder + "mine.png");
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
        truncated.write(whole.read(40));  // the header, no picture
        truncated.close();
    }
    QImage(8, 8, QImage::Format_RGB32).save(folder + "say \"hi\".png");

    struct Case {
        const char* what;
        bool chosen;
        QString path;
        const char* refusal;  // language key of the message, null when taken
    };
    const Case cases[] = {
        {"cancelled", false, QString(), nullptr},
        {"not an image", true, folder + "notes.png", "message_text_skin_image_unreadable"},
        {"cut short", true, folder + "cut.png", "message_text_skin_image_unreadable"},
        {"missing", true, folder + "gone.png", "message_text_skin_image_unreadable"},
        {"too wide", true, folder + "wide.png", "message_text_skin_image_too_large"},
        {"quote in the name", true, folder + "say \"hi\".png", "message_text_skin_image_name"},
        {"an image", true, folder + "mine.png", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the default background, so a refused or cancelled choice can be
        // checked against it.
        ui::SetBkImage(root, "common/background.png");
        // The chooser decides each case: it returns `c.chosen` and, when true, fills in `c.path`.
        CSkinFrame::SetImageChooser([&](QWidget*, QString* path) {
            if (c.chosen)
                *path = c.path;
            return c.chosen;
        });
        QPointer<CSkinFrame> frame = OpenFrame();
        ClickInFrame("skin_Custom");
        // The popup closes after "skin_Custom" in every case, whether the image is taken, refused
        // or cancelled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); }, 2000));
        if (c.refusal != nullptr) {
            ExpectImage("common/background.png");
            EXPECT_EQ(window->NoticeText(),
                      CResourceManager::Instance().GetText(c.refusal).GetData());
        } else if (!c.chosen) {
            ExpectImage("common/background.png");
        } else {
            ExpectImage(c.path);
        }
        EXPECT_FALSE(QFile::exists(SkinSettingsPath())) << "a custom image is not written";
    }
}

}  // namespace
}  // namespace ravo
