#include <gtest/gtest.h>

#include "haplogroups/clades.h"
#include "support/hand_phylotree.h"
#include "haplogroups/top_level.h"

using namespace keldo;

namespace {

// Sample tree: root 0 with children 1 and 2; 1 holds samples 3 (A1a) and 4 (A1), 2 holds
// samples 5 (A1) and 6 (B).
SampleTree sample_tree(const Phylotree& tree) {
    auto id = [&](const char* name) { return std::optional<HaplogroupId>(*tree.find(name)); };
    return {{-1, 0, 0, 1, 1, 2, 2}, {std::nullopt, std::nullopt, std::nullopt, id("A1a"), id("A1"), id("A1"), id("B")}};
}

}  // namespace

TEST(Clades, EachInnerNodeNamedByTheCommonAncestorOfItsSamples) {
    const Phylotree tree = hand_phylotree();
    const std::vector<CladeName> names = name_clades(tree, sample_tree(tree));
    const struct {
        int node;
        const char* haplogroup;
        int samples;
    } expected[] = {{0, "root", 4}, {1, "A1", 2}, {2, "root", 2}, {3, "A1a", 1}, {6, "B", 1}};
    for (const auto& e : expected) {
        ASSERT_TRUE(names[e.node].haplogroup) << e.node;
        EXPECT_EQ(tree.name(*names[e.node].haplogroup), e.haplogroup) << e.node;
        EXPECT_EQ(names[e.node].samples, e.samples) << e.node;
    }
    const std::vector<CladeName> unnamed = name_clades(tree, {{-1, 0}, {std::nullopt, std::nullopt}});
    EXPECT_FALSE(unnamed[0].haplogroup);
    EXPECT_EQ(unnamed[0].samples, 0);
}

TEST(Clades, HaplogroupSplitOverSeveralCladesIsFlagged) {
    const Phylotree tree = hand_phylotree();
    // A1's three samples (3, 4, 5) sit in clade 1 and, apart, in 5 next to B.
    const std::vector<SplitHaplogroup> splits = find_split_haplogroups(tree, sample_tree(tree));
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(tree.name(splits[0].haplogroup), "A1");
    EXPECT_EQ(splits[0].samples, 3);
    EXPECT_EQ(splits[0].clades, 2);

    SampleTree together = sample_tree(tree);
    together.haplogroup[5] = *tree.find("B");
    EXPECT_TRUE(find_split_haplogroups(tree, together).empty());
}

TEST(Clades, TopLevelHaplogroup) {
    const struct {
        const char* name;
        const char* top;
    } cases[] = {{"H2a2a1", "H"},     {"HV0+195", "HV"},  {"L3e2b", "L3"},  {"L0a'b'f'g'k", "L0"},
                 {"M4\"67", "M"},     {"R11'B6", "R"},    {"K1a", "K"},     {"JT", "JT"},
                 {"L1'2'3'4'5'6", "L1'2'3'4'5'6"},        {"L3'4", "L3'4"}, {"mt-MRCA", "mt-MRCA"},
                 {"U5a1a1g", "U"},    {"CZ", "CZ"}};
    for (const auto& c : cases) EXPECT_EQ(top_level_haplogroup(c.name), c.top) << c.name;
}
