#include <gtest/gtest.h>

#include "variants/profile_tree.h"

using namespace keldo;

namespace {

using Kind = Difference::Kind;

Difference sub(int position, const char* base) { return {Kind::substitution, position, base}; }
Difference ins(int position, const char* bases) { return {Kind::insertion, position, bases}; }
Difference del(int position, const char* bases) { return {Kind::deletion, position, bases}; }

}  // namespace

// Each node is kept as what it changes in its parent's profile; every node's profile must come
// back whole whatever its branch did: a difference gained, lost, or changed at the same place
// (a longer insertion, another letter), missing ranges gained and lost, and siblings visited
// after a deep descent.
TEST(ProfileTree, EveryNodeComesBackWhole) {
    const std::vector<std::pair<int, VariantProfile>> nodes = {
        {-1, {{sub(73, "G"), ins(315, "C")}, {}}},
        {0, {{sub(73, "G"), del(249, "A"), ins(315, "CC")}, {}}},
        {1, {{sub(73, "G"), del(249, "A"), sub(315, "T"), ins(315, "CC")}, {{1, 50}}}},
        {2, {{del(249, "A"), sub(315, "T")}, {{1, 60}, {16000, 16569}}}},
        {1, {{sub(73, "A"), ins(315, "CC")}, {}}},
        {0, {}},
        {-1, {{sub(16519, "C")}, {{3000, 3010}}}},
    };
    ProfileTree tree;
    for (const auto& [parent, profile] : nodes) tree.add(parent, profile);
    ASSERT_EQ(tree.size(), static_cast<int>(nodes.size()));
    for (int node = 0; node < tree.size(); ++node) {
        const VariantProfile back = tree.profile(node);
        EXPECT_EQ(back.differences, nodes[node].second.differences) << node;
        EXPECT_EQ(back.missing, nodes[node].second.missing) << node;
    }
}
