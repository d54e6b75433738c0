// The headset when its audio library does not load: every audio control says so and nothing
// is saved as if it had worked. Its own program: the library, once loaded, stays loaded.
#include "tests/devices/headset/page/HeadsetPageFixture.h"

#include <QLabel>

namespace ravo {
namespace {

class HeadsetNoLibraryTest : public test::HeadsetPageFixture {
protected:
    QString AudioLibrary() const override { return "/nonexistent/SDK/osConfLib.so"; }
};

TEST_F(HeadsetNoLibraryTest, AudioControlsAreDisabledWithTheReasonAndNothingIsSaved) {
    EXPECT_FALSE(Headset()->AudioAvailable());
    EXPECT_FALSE(Control("voice_controls_layout")->isEnabled());
    auto* reason = ControlAs<QLabel>("voice_unavailable_text");
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->isVisibleTo(Control("Voice6533ControlItem")));
    EXPECT_TRUE(reason->text().contains("osConfLib.so")) << reason->text().toStdString();
    EXPECT_FALSE(Control("magic_controls_layout")->isEnabled());

    // The lights still work.
    EXPECT_TRUE(WaitFor([&] { return firmware->LightReports().size() >= 12; }));

    const QByteArray before = ProfileBytes();
    const int level = Headset()->AudioSettings().micInValue;
    Slide("6533_MicIn_slider", level == 20 ? 30 : 20);
    ClickControl("6533_eq_option_9");
    EXPECT_FALSE(Headset()->SelectEqType(2));
    EXPECT_EQ(ProfileBytes(), before);
    EXPECT_EQ(Headset()->AudioSettings().micInValue, level);
}

}  // namespace
}  // namespace ravo
