#include <gtest/gtest.h>

#include <string>

#include "tree/familytree.h"

using namespace keldo;

namespace {

// A root AAAAAA with one child carrying two markers and a grandchild overriding one of them.
struct SmallTree {
    familytree tree;
    phylonode* root;
    phylonode* child;
    phylonode* grandchild;

    SmallTree() {
        tree.ncol = 6;
        std::string text = "AAAAAA";
        text.copy(tree.frame.root_seq.get(), 6);
        tree.frame.root_seq[6] = '\0';
        for (int c = 0; c < 6; ++c) tree.frame.loci_id[c] = tree.frame.pos_id[c] = c;
        root = tree.new_node(0);
        child = tree.new_node(1);
        grandchild = tree.new_node(2);
        familytree::join_tree(root, &tree.top, 0);
        root->parent = nullptr;
        familytree::join_tree(child, root, 0);
        familytree::join_tree(grandchild, child, 0);
        child->markers->next = tree.new_marker(1, 'A', 'C', tree.new_marker(4, 'A', '-', nullptr));
        grandchild->markers->next = tree.new_marker(1, 'C', 'G', nullptr);
        tree.set_node_of(0, root);
        tree.set_node_of(1, child);
        tree.set_node_of(2, grandchild);
    }
};

std::string sequence_of(familytree& tree, phylonode* node) {
    tree.get_sequence(node, tree.frame.node_seq.get());
    return tree.frame.node_seq.get();
}

}  // namespace

TEST(TreeModel, GetSequenceAppliesNearestMarker) {
    SmallTree t;
    EXPECT_EQ(sequence_of(t.tree, t.root), "AAAAAA");
    EXPECT_EQ(sequence_of(t.tree, t.child), "ACAA-A");
    EXPECT_EQ(sequence_of(t.tree, t.grandchild), "AGAA-A");
}

TEST(TreeModel, MarkerSwapAndNodeLists) {
    marker m(3, 'A', 'G', nullptr);
    m.swap();
    EXPECT_EQ(m.from, 'G');
    EXPECT_EQ(m.to, 'A');
    m.swap();
    EXPECT_EQ(m.from, 'A');

    phylonode node(5);
    EXPECT_EQ(node.markers->site, -1);
    EXPECT_EQ(node.markers->next, nullptr);
    node.swap_markers();
    node.free_markers();
    marker substitution(2, 'C', 'T', nullptr);
    node.markers->next = &substitution;
    node.swap_markers();
    EXPECT_EQ(node.markers->next->from, 'T');
}

TEST(TreeModel, JoinTreeWithNullArguments) {
    phylonode parent(1), child(2), other(3);
    familytree::join_tree(&child, &parent, 1);
    EXPECT_EQ(parent.rchild, &child);
    EXPECT_EQ(child.parent, &parent);
    familytree::join_tree(&other, nullptr, 0);
    EXPECT_EQ(other.parent, nullptr);
    familytree::join_tree(nullptr, &parent, 1);
    EXPECT_EQ(parent.rchild, nullptr);
    EXPECT_EQ(parent.lchild, nullptr);
}

TEST(TreeModel, ControlRegionWeights) {
    familytree tree;
    tree.Is_human_mtdna();
    tree.reserve_columns(70000);  // sites of a grown frame are weighed by the same rule
    const std::pair<int, int> cases[] = {{0, 0},     {575, 0},   {576, 1},   {16022, 1},
                                         {16023, 0}, {16575, 0}, {16576, 1}, {65529, 1}};
    for (auto [site, weight] : cases) EXPECT_EQ(tree.frame.site_weight[site], weight) << "site " << site;
}
