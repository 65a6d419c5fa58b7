#include <gtest/gtest.h>

#include "haplogroups/mutation_keys.h"
#include "haplogroups/profile.h"
#include "platform/error.h"

using Keys = std::vector<std::string>;

TEST(MutationKeys, OneKeyPerPosition) {
    const struct {
        const char* token;
        Keys keys;
    } cases[] = {
        {"263G", {"263G"}},
        {"16519C", {"16519C"}},
        {"249d", {"249d"}},
        {"8281-8283d", {"8281d", "8282d", "8283d"}},
        {"315.1C", {"315.1C"}},
        {"315.1CC", {"315.1C", "315.2C"}},
        {"455.2T", {"455.2T"}},
        {"573.XC", {"573.1C"}},
        {"16129R", {"16129R"}},
    };
    for (const auto& c : cases) EXPECT_EQ(mutation_keys(c.token, "s"), c.keys) << c.token;
}

TEST(MutationKeys, RejectsWhatIsNotPhyloTreeNotation) {
    for (const char* token : {"", "263", "263g", "263Z", "263GG", "0A", "16570A", "9-5d", "5-16570d", "315.C", "315.0C",
                              "315.1", "A263G", "263G!", "8281-8289", "-263G"}) {
        try {
            mutation_keys(token, "sample \"x\"");
            ADD_FAILURE() << "accepted " << token;
        } catch (const KeldoError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("sample \"x\": \"", 0), 0u) << error.what();
        }
    }
}

TEST(MutationKeys, HotspotsPhyloTreeLeavesOut) {
    for (const char* key : {"309.1C", "309.2C", "315.1C", "16193.1C", "16182C", "16183C", "16519C", "3107d", "3107C",
                            "522d", "523d", "524d"})
        EXPECT_TRUE(is_ignored_hotspot(key)) << key;
    for (const char* key : {"310.1T", "16182T", "16519A", "525d", "309T", "263G"}) EXPECT_FALSE(is_ignored_hotspot(key)) << key;
}

TEST(SampleProfile, KeysSortedByPositionWithoutRepeatsHotspotsOrUncoveredPositions) {
    const SampleProfile profile(split_tokens(" 16519C 8281-8282d\t263G 73G 8282d 315.1C 16000T\n"), {{1, 9000}}, "s");
    EXPECT_EQ(profile.keys(), (Keys{"73G", "263G", "8281d", "8282d"}));
    EXPECT_TRUE(profile.covers(9000));
    EXPECT_FALSE(profile.covers(9001));
}

TEST(SampleProfile, RangesAsHsdWritesThem) {
    EXPECT_EQ(parse_ranges("1-16569 ;", "s"), whole_rcrs());
    EXPECT_EQ(parse_ranges("16024-16569;1-576", "s"), (std::vector<PositionRange>{{1, 576}, {16024, 16569}}));
    EXPECT_EQ(parse_ranges("73 74-80; 10-20", "s"), (std::vector<PositionRange>{{10, 20}, {73, 80}}));
    for (const char* bad : {"0-5", "10-5", "a-b", "1-16570", "5-"}) EXPECT_THROW(parse_ranges(bad, "s"), KeldoError) << bad;
}

TEST(SampleProfile, CoveredOutsideMissingData) {
    EXPECT_EQ(covered_outside({}), whole_rcrs());
    EXPECT_EQ(covered_outside({{1, 100}, {16500, 16569}, {50, 120}}), (std::vector<PositionRange>{{121, 16499}}));
    EXPECT_TRUE(covered_outside(whole_rcrs()).empty());
}
