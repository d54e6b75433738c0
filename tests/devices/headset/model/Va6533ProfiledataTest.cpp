// ctest-labels: asan
#include "devices/headset/model/Va6533Profiledata.h"

#include "tests/profile/ProfileFixture.h"

namespace ravo {
namespace {

using test::Parse;

using Va6533ProfiledataTest = test::ProfileFixture<CVa6533Profiledata>;

// Builds a JSON array of ten band objects whose "value" fields run first, first+1, …, first+9, so
// Bands(100) holds 100 to 109; the separator is left out before the first element so the text
// stays valid JSON.
std::string Bands(int first) {
    std::string text = "[ ";
    for (int i = 0; i < 10; ++i)
        text += (i ? ", " : "") + std::string(R"({ "value" : )") + std::to_string(first + i) + " }";
    return text + " ]";
}

TEST_F(Va6533ProfiledataTest, EqualiserTypesChooseTheirEntry) {
    LoadSection(R"({ "EQHzValueInfo" : [ )" + Bands(0) + ", " + Bands(100) + ", " + Bands(200) +
                " ] }");
    struct Case {
        int type;
        int first;  // -1: no values
    };
    // Types 1 and 2 select entries 1 and 2; types 0, 20 and -3 all fall back to entry 1 (100 to
    // 109); type 13 must give an empty vector rather than any entry.
    const Case cases[] = {{1, 100}, {2, 200}, {0, 100}, {20, 100}, {-3, 100}, {13, -1}};
    for (const Case& c : cases) {
        // Tags each failure with the type being checked, since every case runs in the same loop.
        SCOPED_TRACE(c.type);
        const std::vector<int32_t> values = m_data.GetEqValues(c.type);
        if (c.first < 0) {
            EXPECT_TRUE(values.empty());
            continue;
        }
        // An assertion, so a short vector ends this case before values[9] is read.
        ASSERT_EQ(values.size(), 10u);
        EXPECT_EQ(values[0], c.first);
        EXPECT_EQ(values[9], c.first + 9);
    }
}

TEST_F(Va6533ProfiledataTest, MissingBandValuesAreCreatedAsZero) {
    // Entry 0 is null and entry 1 holds a single band, so type 5 has nothing stored and must come
    // back as ten zeros.
    LoadSection(R"({ "EQHzValueInfo" : [ null, [ { "value" : -7 } ] ] })");
    const std::vector<int32_t> values = m_data.GetEqValues(5);
    EXPECT_EQ(values, std::vector<int32_t>(10, 0));
    // The read also changes the stored data: the array grows to six entries (0 to 5), entry 5 gets
    // ten zero bands, and entry 1 keeps its -7.
    const Json::Value saved = Saved()["EQHzValueInfo"];
    ASSERT_EQ(saved.size(), 6u);
    ASSERT_EQ(saved[5].size(), 10u);
    EXPECT_EQ(saved[5][9]["value"], 0);
    EXPECT_EQ(saved[1][0]["value"], -7);
}

TEST_F(Va6533ProfiledataTest, SetEqValuesWritesTenAndSkipsUserType) {
    LoadSection("{}");
    const std::vector<int32_t> values{7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
    // Type 20 is written into entry 1, the same entry reads fall back to; the type-13 write is
    // expected to add nothing, so the array ends with two entries.
    m_data.SetEqValues(20, values);
    m_data.SetEqValues(13, {1, 2, 3});
    const Json::Value saved = Saved();
    EXPECT_EQ(saved["EQHzValueInfo"].size(), 2u);
    EXPECT_EQ(saved["EQHzValueInfo"][1][3]["value"], -3);
    // Reading type 1 returns exactly what was written under type 20.
    EXPECT_EQ(m_data.GetEqValues(1), values);
}

TEST_F(Va6533ProfiledataTest, SystemSetStagesInFileOrder) {
    // The keys are used as they stand, "CustomEqSeletIndex" and "MicMoniterSelect" included; each
    // maps onto a HeadsetAudioSettings field.
    LoadSection(R"({ "SystemSetStages" : { "MagicEnable" : 1, "MagicType" : 2, "EqType" : 13,
        "CustomEqSeletIndex" : 4, "MicInSelect" : 1, "MicInValue" : 37, "MicMoniterSelect" : 0,
        "MicMoniterValue" : 100 } })");
    HeadsetAudioSettings s = m_data.GetSystemSetStages();
    EXPECT_EQ(s.magicType, 2);
    EXPECT_EQ(s.eqType, 13);
    EXPECT_EQ(s.customEqSelectIndex, 4);
    EXPECT_EQ(s.micInValue, 37);
    EXPECT_EQ(s.micMonitorValue, 100);
    s.micMonitorSelect = 1;
    // Only the changed field is checked after the round trip through SetSystemSetStages.
    m_data.SetSystemSetStages(s);
    EXPECT_EQ(Saved()["SystemSetStages"]["MicMoniterSelect"], 1);

    // Reloading a section with no SystemSetStages gives zeroed settings, not the values loaded
    // before.
    LoadSection(R"({ "LightInfo" : {} })");
    EXPECT_EQ(m_data.GetSystemSetStages().micInValue, 0);
}

TEST_F(Va6533ProfiledataTest, CustomPresetsNamesAndValues) {
    LoadSection(R"({ "CustomEQNameInfo" : [ { "Name" : "B\u00e4ss" }, { "Name" : "Voice" } ],
        "CustomEQHzValueInfo" : [ )" +
                Bands(1) + " ] }");
    const std::vector<QString> names = m_data.GetCustomEqNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], QString::fromUtf8("B\xc3\xa4ss"));
    EXPECT_EQ(m_data.GetCustomEqValues(0)[9], 10);

    // Replaces the whole name list with a single name; the saved file is compared through Parse,
    // so escaped and raw forms of the name compare equal.
    m_data.SetCustomEqNames({QString::fromUtf8("\xe4\xba\xba\xe5\xa3\xb0")});
    // Index 1 adds a second band entry after the one loaded from Bands(1).
    m_data.SetCustomEqValues(1, std::vector<int32_t>(10, -4));
    const Json::Value saved = Saved();
    EXPECT_EQ(saved["CustomEQNameInfo"], Parse(R"([ { "Name" : "\u4eba\u58f0" } ])"));
    EXPECT_EQ(saved["CustomEQHzValueInfo"][1][0]["value"], -4);
}

TEST_F(Va6533ProfiledataTest, RemovingAUserPresetKeepsTheOthersWithTheirOwnBands) {
    LoadSection(R"({ "CustomEQNameInfo" : [ { "Name" : "A" }, { "Name" : "B" }, { "Name" : "C" } ],
        "CustomEQHzValueInfo" : [ )" +
                Bands(10) + ", " + Bands(20) + ", " + Bands(30) + " ] }");
    // Removing index 0 shifts names and band arrays together: B becomes index 0 with its own 20 to
    // 29, and C becomes index 1.
    m_data.RemoveCustomEq(0);
    EXPECT_EQ(m_data.GetCustomEqNames(), (std::vector<QString>{"B", "C"}));
    EXPECT_EQ(m_data.GetCustomEqValues(0)[0], 20);
    EXPECT_EQ(m_data.GetCustomEqValues(1)[0], 30);
    m_data.RemoveCustomEq(5);  // past the end: nothing
    const Json::Value saved = Saved();
    // Both arrays shrink to two in the saved file, and entry 1's last band is C's 30 + 9 = 39.
    EXPECT_EQ(saved["CustomEQNameInfo"].size(), 2u);
    EXPECT_EQ(saved["CustomEQHzValueInfo"].size(), 2u);
    EXPECT_EQ(saved["CustomEQHzValueInfo"][1][9]["value"], 39);
}

}  // namespace
}  // namespace ravo
