#include <gtest/gtest.h>

#include <set>
#include <string>

#include "haplogroups/top_level.h"
#include "view/palette.h"

using namespace keldo;

namespace {

// Every group of the table has a colour of its own, so no set of groups present can share
// one; the table covers every top-level group the bundled PhyloTree names.
TEST(Palette, EveryTopLevelGroupHasItsOwnColour) {
    std::set<std::string> groups, colours;
    for (const GroupColour& entry : haplogroup_palette()) {
        groups.insert(entry.group);
        colours.insert(entry.colour);
        EXPECT_EQ(top_level_haplogroup(entry.group), entry.group);
    }
    EXPECT_EQ(groups.size(), haplogroup_palette().size());
    EXPECT_EQ(colours.size(), haplogroup_palette().size());
    for (const char* group : {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "M", "N", "R", "H", "U", "K", "J", "T", "HV", "JT", "CZ"})
        EXPECT_FALSE(colour_of_group(group).empty()) << group;
    for (const char* uncoloured : {"L1'2'3'4'5'6", "mt-MRCA", "", "ZZ"}) EXPECT_TRUE(colour_of_group(uncoloured).empty()) << uncoloured;
}

// The groups of a model come in phylogenetic order (the L lineages, M's, N's, R's), once each.
TEST(Palette, ModelGroupsInPhylogeneticOrder) {
    TreeView view;
    for (const char* group : {"H", "L3", "", "U", "L0", "H", "M", "L2'3'4'6", "N"}) {
        view.nodes.emplace_back();
        view.nodes.back().top_haplogroup = group;
    }
    std::string order;
    for (const GroupColour& entry : colours_by_group(view)) order += entry.group + " ";
    EXPECT_EQ(order, "L0 L3 M N H U ");
}

}  // namespace
