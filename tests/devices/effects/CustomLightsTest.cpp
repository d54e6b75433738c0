// ctest-labels: asan
#include "devices/effects/CustomLights.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace ravo::effects;

namespace {

// Records each call CustomLights makes on its host. Groups live in a map, so a load fails for any
// group that is missing. Writes keep their address and bytes, and stores, saves and pauses are
// counted, so each test can see what was sent and what was kept.
class FakeHost : public CustomLightsHost {
public:
    int ProfileCustomGroup() const override { return profileGroup; }
    void SetProfileCustomGroup(int group) override { profileGroup = group; }
    bool LoadCustomGroup(int group, std::span<LightEntry> out) override {
        auto it = groups.find(group);
        if (it == groups.end()) {
            return false;
        }
        // The stored group is copied into the caller's span in full.
        std::copy(it->second.begin(), it->second.end(), out.begin());
        return true;
    }
    void StoreCustomGroup(int group, std::span<const LightEntry> colours) override {
        // Indexing the map creates the group when it does not exist yet, so a store always
        // succeeds.
        std::copy(colours.begin(), colours.end(), groups[group].begin());
        ++stores;
    }
    void SaveProfile() override { ++saves; }
    int PanelCustomGroup() const override { return panelGroup; }
    void SetPanelCustomGroup(int group) override { panelGroup = group; }
    // Only lights 0, 1, 2 and 130 have LEDs; every other light reports 255.
    uint8_t LedOfLight(size_t light) const override {
        auto it = leds.find(light);
        return it == leds.end() ? 255 : it->second;
    }
    size_t KeyTableEntries() const override { return entries; }
    bool IsWirelessLink() const override { return wireless; }
    int WriteCustomColours(uint32_t address, const uint8_t* data, size_t length) override {
        writes.push_back({address, std::vector<uint8_t>(data, data + length)});
        return writeResult;
    }
    void PauseAfterFailedUpload() override { ++pauses; }

    struct Write {
        uint32_t address;
        std::vector<uint8_t> bytes;
    };
    int profileGroup = 0;
    int panelGroup = -1;
    std::map<int, LightBuffer> groups;
    // Lights 0 and 1 land at bytes 3×5=15 and 3×7=21 of an upload. Light 2's LED 200 and light
    // 130's LED 9 belong to the cases that must leave the page untouched.
    std::map<size_t, uint8_t> leds{{0, 5}, {1, 7}, {2, 200}, {130, 9}};
    // 126 key table entries make an upload 126 × 3 = 378 bytes long.
    size_t entries = 126;
    bool wireless = false;
    // Any non-zero result counts as success; the tests set 0 to make an upload fail.
    int writeResult = 1;
    std::vector<Write> writes;
    int stores = 0;
    int saves = 0;
    int pauses = 0;
};

class CustomLightsFixture : public ::testing::Test {
protected:
    // Mode 20 at brightness 4 with custom group 1. The tests expect uploads at address 512 for
    // these settings.
    void SetUp() override {
        LightSettings s;
        s.mode = 20;
        s.brightness = 4;
        s.red = 100;
        s.green = 110;
        s.blue = 120;
        s.customGroup = 1;
        lighting.SetSettings(s);
    }
    LightBuffer Frame() {
        LightBuffer b;
        lighting.CopyFrame(b);
        return b;
    }
    SoftwareLighting lighting;
    FakeHost host;
};

TEST_F(CustomLightsFixture, StartLoadsTheGroupTellsThePanelAndUploadsScaled) {
    LightBuffer page{};
    page[0] = LightEntry{200, 100, 50, 128};
    page[1] = LightEntry{10, 20, 30, 255};
    page[2] = LightEntry{1, 1, 1, 255};  // its LED is beyond the page
    host.groups[3] = page;
    host.profileGroup = 3;
    // Start loads group 3 from the profile and hands it to both the panel and the frame. It then
    // uploads it with each colour scaled by the entry's fourth byte, so 100 × 128 >> 8 gives 50.
    CustomLights::Start(lighting, host);
    EXPECT_EQ(host.panelGroup, 3);
    EXPECT_EQ(Frame()[0], page[0]);
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0].address, 512u);  // light settings' custom group 1
    ASSERT_EQ(host.writes[0].bytes.size(), 126u * 3);
    EXPECT_EQ(host.writes[0].bytes[15], 100);  // 200 x 128 >> 8 at 3 x LED 5
    EXPECT_EQ(host.writes[0].bytes[16], 50);
    EXPECT_EQ(host.writes[0].bytes[21], 9);  // 10 x 255 >> 8 at LED 7
}

TEST_F(CustomLightsFixture, UploadOnlyInModeTwentyAndPausesAfterAFailure) {
    host.writeResult = 0;
    // A write result of 0 counts as a failure, so the host is asked to pause once.
    CustomLights::Upload(lighting, host);
    EXPECT_EQ(host.pauses, 1);
    LightSettings s = lighting.Settings();
    s.mode = 4;
    lighting.SetSettings(s);
    // Mode 4 is not the custom mode, so Upload adds no write after the failed one.
    CustomLights::Upload(lighting, host);
    EXPECT_EQ(host.writes.size(), 1u);
    // A key table larger than the page is sent as one page, never past it.
    s.mode = 20;
    lighting.SetSettings(s);
    host.entries = 255;
    host.writeResult = 1;
    CustomLights::Upload(lighting, host);
    // 255 entries would need 765 bytes, but the write stops at 512.
    EXPECT_EQ(host.writes.back().bytes.size(), 512u);
}

// With no panel group (-1), painting light 1 gives it the lighting colour in the frame only.
TEST_F(CustomLightsFixture, PaintKeyWithoutAGroupOnlyChangesTheKeys) {
    host.panelGroup = -1;
    CustomLights::PaintKey(lighting, host, 1);
    EXPECT_EQ(Frame()[1].c0, 100);
    EXPECT_EQ(Frame()[1].c2, 120);
    EXPECT_EQ(host.stores, 0);
    EXPECT_EQ(host.saves, 0);
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(CustomLightsFixture, PaintKeyStoresSavesAndSendsTheUnscaledPage) {
    host.panelGroup = 2;
    // Painting light 0 in group 2 stores the colour with a zero fourth byte, saves the profile and
    // uploads the page.
    CustomLights::PaintKey(lighting, host, 0);
    EXPECT_EQ(host.stores, 1);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.groups[2][0], (LightEntry{100, 110, 120, 0}));
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0].address, 512u);
    EXPECT_EQ(host.writes[0].bytes[15], 100);  // not scaled by the (zero) brightness
    EXPECT_EQ(host.writes[0].bytes[17], 120);
    EXPECT_EQ(host.writes[0].bytes[27], 0);  // light 130 is no key: not on the page

    // Over a wireless link the paint is still saved, but no second write is sent.
    host.wireless = true;
    CustomLights::PaintKey(lighting, host, 1);
    EXPECT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.saves, 2);
}

// Light 170 and light -1 are outside the range, and mode 6 is not the custom mode. All three
// paints leave both the frame and the host untouched.
TEST_F(CustomLightsFixture, PaintKeyRefusesOtherModesAndBadLights) {
    host.panelGroup = 2;
    CustomLights::PaintKey(lighting, host, 170);
    CustomLights::PaintKey(lighting, host, -1);
    LightSettings s = lighting.Settings();
    s.mode = 6;
    lighting.SetSettings(s);
    CustomLights::PaintKey(lighting, host, 0);
    EXPECT_EQ(Frame()[0], LightEntry{});
    EXPECT_EQ(host.stores, 0);
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(CustomLightsFixture, FillKeepsBrightnessUploadsAndStores) {
    // Every fourth byte is set to 77 first, to show that Fill changes only the colour.
    lighting.Mutate([](EffectEngine& e) { e.Lights().fill(LightEntry{1, 2, 3, 77}); });
    host.panelGroup = 4;
    // Fill with 1 uses the lighting colour, stores it in group 4 and saves. Fill with 0 paints
    // black, and with no panel group it uploads but does not save.
    CustomLights::Fill(lighting, host, 1);
    EXPECT_EQ(Frame()[9], (LightEntry{100, 110, 120, 77}));
    EXPECT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.groups[4][9], (LightEntry{100, 110, 120, 77}));
    EXPECT_EQ(host.saves, 1);
    host.panelGroup = -1;
    CustomLights::Fill(lighting, host, 0);
    EXPECT_EQ(Frame()[9], (LightEntry{0, 0, 0, 77}));
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.writes.size(), 2u);
}

TEST_F(CustomLightsFixture, SetGroupTellsPanelAndProfile) {
    // A single SetGroup sets the same group on both the panel and the profile.
    CustomLights::SetGroup(host, 5);
    EXPECT_EQ(host.panelGroup, 5);
    EXPECT_EQ(host.profileGroup, 5);
}

}  // namespace
