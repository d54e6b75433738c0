// ctest-labels: asan
#include "profile/LightModeList.h"

#include "tests/profile/ProfileTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ravo {
namespace {

// Entries of any shape keep their positions, since the position is the mode number.
TEST(LightModeListTest, EveryEntryKeepsItsNumber) {
    // Set 1 mixes good and malformed entries; a field of the wrong type reads as an empty name,
    // value 0 or not visible, except that a visible of 1 counts as true, and a missing visible is
    // false.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/default_light.json";
    ASSERT_TRUE(test::WriteAll(path, R"({ "DefaultLightName" : [ [], [
        { "LightName" : "a", "visible" : true, "value" : 7 },
        null,
        { "LightName" : 5, "visible" : 1, "value" : "9" },
        { "LightName" : "d", "visible" : false, "value" : 1.5 },
        "text",
        { "LightName" : "f", "value" : -3 } ] ] })"));
    const std::vector<LightMode> modes = LoadLightModes(path, 1);
    ASSERT_EQ(modes.size(), 6u);
    struct Expected {
        const char* name;
        bool visible;
        int value;
    };
    const Expected expected[] = {{"a", true, 7},  {"", false, 0}, {"", true, 0},
                                 {"d", false, 0}, {"", false, 0}, {"f", false, -3}};
    for (size_t i = 0; i < modes.size(); ++i) {
        SCOPED_TRACE(i);
        // number is the position even for entries that read as nothing.
        EXPECT_EQ(modes[i].number, static_cast<int>(i));
        EXPECT_EQ(modes[i].name, expected[i].name);
        EXPECT_EQ(modes[i].visible, expected[i].visible);
        EXPECT_EQ(modes[i].value, expected[i].value);
    }
    // Set 0 is an empty list, set 2 does not exist, a negative set, a missing file and a list that
    // is an object rather than an array all give no modes.
    EXPECT_TRUE(LoadLightModes(path, 0).empty());
    EXPECT_TRUE(LoadLightModes(path, 2).empty());
    EXPECT_TRUE(LoadLightModes(path, -1).empty());
    EXPECT_TRUE(LoadLightModes(dir.path() + "/missing.json", 0).empty());
    ASSERT_TRUE(test::WriteAll(path, R"({ "DefaultLightName" : { "0" : [] } })"));
    EXPECT_TRUE(LoadLightModes(path, 0).empty());
}

}  // namespace
}  // namespace ravo
