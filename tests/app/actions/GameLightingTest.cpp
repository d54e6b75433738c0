/*
 * Checks that a game event switches the keyboard's lighting mode through the GameLightingDevice
 * interface, and that the restore timer later brings back the mode the user had. FakeLights counts
 * every resume, save and push call and records each panel mode selected. The fixture hands
 * GameLighting a getter that returns `current`, which a test can set to null, and a timer callback
 * whose (id, ms) pairs are kept. The last test drives LightControlStatus through its three
 * callbacks: broadcast, label and applied status.
 */
#include "app/actions/GameLighting.h"
#include "app/actions/LightControlStatus.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravo {
namespace {

struct FakeLights : GameLightingDevice {
    LightSettings settings{};
    std::vector<int> panelModes;
    int resumed = 0, saved = 0, pushed = 0;
    void ResumeLightOutput() override { ++resumed; }
    void SelectPanelMode(int mode) override { panelModes.push_back(mode); }
    LightSettings GetLightSettings() const override { return settings; }
    void SetLightSettings(const LightSettings& s) override { settings = s; }
    void SaveProfile() override { ++saved; }
    void PushLighting() override { ++pushed; }
};

struct GameLightingTest : ::testing::Test {
    FakeLights device;
    // GameLighting asks this getter for the device on every event, so setting it to nullptr in a
    // test means no device is connected.
    GameLightingDevice* current = &device;
    std::vector<std::pair<int, int>> timers;
    GameLighting game{[this] { return current; },
                      [this](int id, int ms) { timers.emplace_back(id, ms); }};
};

TEST_F(GameLightingTest, EventSetsModeAndRestoreBringsBackTheUsersMode) {
    device.settings.mode = 4;  // "OldLedmode" is 0, as the shipped profiles have it
    // The low byte of lParam 0x107 is 0x07, so the mode becomes 7. The previous mode 4 is kept in
    // oldLedMode, and the device is selected, saved, pushed and resumed once each.
    game.OnGameEvent(1, 0x107);
    EXPECT_EQ(device.settings.mode, 7);  // low byte of lParam
    EXPECT_EQ(device.settings.oldLedMode, 4);
    EXPECT_EQ(device.panelModes, (std::vector<int>{7}));
    EXPECT_EQ(device.saved, 1);
    EXPECT_EQ(device.pushed, 1);
    EXPECT_EQ(device.resumed, 1);
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0], std::make_pair(1066, 5000));

    // The restore puts oldLedMode back and repeats the select, save, push and resume sequence, so
    // each counter reaches 2.
    game.OnRestoreTimer();
    EXPECT_EQ(device.settings.mode, 4);
    EXPECT_EQ(device.panelModes.back(), 4);
    EXPECT_EQ(device.saved, 2);
    EXPECT_EQ(device.pushed, 2);
    EXPECT_EQ(device.resumed, 2);
}

TEST_F(GameLightingTest, ABurstOfEventsRestoresTheModeBeforeTheFirst) {
    device.settings.mode = 4;
    game.OnGameEvent(0, 7);
    // A second reacting event before the restore must not overwrite the kept mode with 7, so the
    // restore still returns to 4.
    game.OnGameEvent(2, 9);
    EXPECT_EQ(device.settings.mode, 9);
    game.OnRestoreTimer();
    EXPECT_EQ(device.settings.mode, 4);
}

TEST_F(GameLightingTest, RestoreWithoutAReactionKeepsTheUsersChoice) {
    device.settings.mode = 4;
    game.OnGameEvent(1, 7);
    game.OnRestoreTimer();
    device.settings.mode = 12;  // chosen on the lighting panel afterwards
    // wParam 3 gets no reaction, so the next restore must leave the user's 12 alone and `saved`
    // stays at 2.
    game.OnGameEvent(3, 7);     // no reaction, timer restarted
    game.OnRestoreTimer();
    EXPECT_EQ(device.settings.mode, 12);
    EXPECT_EQ(device.saved, 2);
}

TEST_F(GameLightingTest, OtherWParamOrNoDeviceOnlyRestartsTheTimer) {
    game.OnGameEvent(3, 5);
    current = nullptr;
    game.OnGameEvent(0, 5);
    game.OnRestoreTimer();
    EXPECT_EQ(device.saved, 0);
    // LightSettings{} starts with mode 0, and nothing wrote to it.
    EXPECT_EQ(device.settings.mode, 0);
    EXPECT_EQ(timers.size(), 2u);
}

TEST(LightControlStatus, ToggleSetAndSuspend) {
    std::vector<int> broadcasts, applied;
    QString label;
    LightControlStatus status({[&](int on) { broadcasts.push_back(on); },
                               [&](const QString& t) { label = t; },
                               [&](int s) { applied.push_back(s); }});
    // The status starts on (1). Each Toggle broadcasts the new value, sets the label key and
    // applies the value.
    EXPECT_EQ(status.Status(), 1);
    status.Toggle();
    EXPECT_EQ(status.Status(), 0);
    EXPECT_EQ(label, QStringLiteral("%[control_light_off]"));
    status.Toggle();
    EXPECT_EQ(broadcasts, (std::vector<int>{0, 1}));
    EXPECT_EQ(label, QStringLiteral("%[control_light_on]"));

    // OnSetMessage with wParam 1 takes its value from the second argument: 0 turns the light off
    // and applies 0, with no broadcast. With 7 the status stays 0 but is applied again.
    status.OnSetMessage(1, 0);  // no broadcast
    EXPECT_EQ(status.Status(), 0);
    EXPECT_EQ(broadcasts.size(), 2u);
    label.clear();
    status.OnSetMessage(1, 7);  // unchanged, label untouched, devices told again
    EXPECT_EQ(status.Status(), 0);
    EXPECT_TRUE(label.isEmpty());
    status.OnSetMessage(2, 1);  // ignored
    EXPECT_EQ(status.Status(), 0);
    // The two toggles gave 0 and 1, the two accepted set messages gave 0 and 0, and wParam 2
    // applied nothing.
    EXPECT_EQ(applied, (std::vector<int>{0, 1, 0, 0}));

    status.OnSetMessage(1, 1);
    status.OnSuspend();
    status.OnResume();
    // Suspend applies 0 without changing Status, and resume applies the kept status 1 again.
    EXPECT_EQ(applied, (std::vector<int>{0, 1, 0, 0, 1, 0, 1}));
}

}  // namespace
}  // namespace ravo
