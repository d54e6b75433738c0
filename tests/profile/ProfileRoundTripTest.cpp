// ctest-labels: asan
// Whatever a profile file held, what the keyboard's profile data saves reads back as it was.
#include "devices/keyboard/model/KeyboardProfiledata.h"

#include "tests/profile/FailingWrites.h"
#include "tests/profile/ProfileTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace ravo {
namespace {

using namespace std::string_literals;
using test::WriteAll;

constexpr char kDefaults[] =
    R"({ "Device" : [ { "LightInfo" : { "SelectItem" : 4 }, "KeyList" : [ { "Assignment" : 7 } ] } ] })";

// Loads the file, reads and writes back every record as the device object does, saves, and
// returns the saved section and the section a fresh load of the saved file gives.
std::pair<std::string, std::string> SaveAndReread(const QString& folder, const std::string& file) {
    const QString profile = folder + "/profile.Json";
    EXPECT_TRUE(WriteAll(profile, QByteArray::fromStdString(file)));
    CKeyboardProfiledata data;
    data.SetDefaultPath(folder + "/default.Json");
    data.SetProfilePath(profile);
    data.LoadSection(profile);
    data.SetLightInfo(data.GetLightInfo());
    data.SetAudioLightInfo(data.GetAudioLightInfo());
    data.GetLightList();
    std::vector<KeyListEntry> keys = data.GetKeyList();
    keys.resize(keys.size() + 1);
    data.SetKeyList(keys);
    data.SetSystemStages(data.GetSystemStages());
    const int32_t group = data.GetCustomGroupIndex();
    data.SetCustomColours(data.GetCustomColours(group, 170), group);
    data.SetCustomGroupIndex(group);
    const Json::Value section = data.CurrentSection();
    EXPECT_TRUE(data.SaveProfile()) << data.LastError().toStdString();

    CKeyboardProfiledata reread;
    reread.SetDefaultPath(folder + "/none.Json");
    return {StyledJsonText(section), StyledJsonText(reread.LoadSection(profile))};
}

TEST(ProfileRoundTripTest, SavedSectionReadsBackAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::MakeWritableFolder(dir.path());
    ASSERT_TRUE(WriteAll(dir.path() + "/default.Json", kDefaults));
    const std::string files[] = {
        // A member named "KeyList" and a NUL byte beside the real key list.
        "// commtitle\":\"\\u041f\\u043e\\u043b\\u0442\\u043e\\u0440\\u0430 "
        "\\u043e\\u043f\\u0430\" }ent\n"
        "{ \"profilename\" : \"x\", \"Device\" : [{ \" LightInfo\" : { \"MultiColor\" : 5, \"Red\" "
        ": 1.5 },\n"
        "  \"LightList\" : [ null, { \"LEDREGMode\" : 1 } ],\n"
        "  \"CustomLightMode\" : { \"CustomLightModeGroupIndex\" : 2, \"LightColorInfo\" : [ null, "
        "[ { \"Red\" : 1 } ] ] },\n"
        "  \"KeyList\0\" : [ { \"Assignment\" : 7340801 } ], \"SystemStages\" : { \"Repeat\" : 65537 } }, {} ] }\n"s,
        "{ \"Device\" : [ { \"KeyList\" : [ { \"Assignment\" : 1 } ], \"KeyList\\u0000\" : [ 2 ] } ] }"s,
        "{ \"Device\" : [ { \"LightInfo\" : { \"MultiColor\\u0000x\" : 9 } } ] }"s,
        // Comments, escapes, doubles and large numbers where integers are expected.
        "/* head */ { \"Device\" : [ { // section\n \"LightInfo\" : { \"Red\" : 1e2, \"Green\" : "
        "-0.0,"
        " \"Blue\" : 1.9999, \"Light\" : 18446744073709551615, \"Speed\" : -9223372036854775808 },"
        " \"Na\\u00efve \\ud83d\\ude00\" : \"\\\"\\\\\\/\\b\\f\\n\\r\\t\" } ] } // tail\n"s,
        "{ \"Device\" : [ { \"SystemStages\" : { \"Repeat\" : 65537, \"WinFlag\" : 4294967296 },"
        " \"KeyList\" : [ null, { \"Assignment\" : 1.5, \"DefaultAssignment\" : true } ] } ] }"s,
        "{ \"Device\" : [ { \"CustomLightMode\" : { \"CustomLightModeGroupIndex\" : 1023,"
        " \"LightColorInfo\" : [ [ null ] ] } } ], \"Device\" : [ {} ] }"s,
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(testing::PrintToString(file));
        const auto [saved, reread] = SaveAndReread(dir.path(), file);
        EXPECT_EQ(reread, saved);
    }
}

}  // namespace
}  // namespace ravo
