#include <gtest/gtest.h>

#include "haplogroups/mutation_keys.h"
#include "haplogroups/profile.h"
#include "platform/error.h"
#include "variants/phylotree_notation.h"

using namespace keldo;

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

// The classifier reads a run's differences as they are; they must give the keys their
// PhyloTree tokens give.
TEST(MutationKeys, OfDifferencesAsOfTheirTokens) {
    using Kind = Difference::Kind;
    for (const Difference& d : {Difference{Kind::substitution, 263, "G"}, Difference{Kind::deletion, 249, "A"},
                                Difference{Kind::deletion, 8281, "CCCCCTCTA"}, Difference{Kind::insertion, 315, "C"},
                                Difference{Kind::insertion, 573, "CCC"}, Difference{Kind::insertion, 16569, "A"}})
        EXPECT_EQ(mutation_keys(d), mutation_keys(phylotree_token(d), "s")) << phylotree_token(d);
    EXPECT_TRUE(mutation_keys(Difference{Kind::insertion, 0, "A"}).empty());
}

TEST(SampleProfile, FromDifferencesCoversOutsideMissingRanges) {
    using Kind = Difference::Kind;
    const VariantProfile variants{{{Kind::substitution, 73, "G"},
                                   {Kind::insertion, 315, "C"},
                                   {Kind::deletion, 8281, "CC"},
                                   {Kind::substitution, 9500, "T"}},
                                  {{9000, 9999}}};
    const SampleProfile profile(variants);
    EXPECT_EQ(profile.keys(), (Keys{"73G", "8281d", "8282d"}));
    EXPECT_EQ(profile.covered(), (std::vector<PositionRange>{{1, 8999}, {10000, 16569}}));
}
