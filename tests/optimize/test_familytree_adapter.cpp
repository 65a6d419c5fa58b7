// The adapter walks the mutation tree without recursion: a chain far deeper than any call
// stack converts, the sequence at its bottom a leaf straight below the root.

#include <gtest/gtest.h>

#include "optimize/familytree_adapter.h"
#include "support/hand_tree.h"
#include "tree/familytree.h"

using namespace keldo;

TEST(FamilytreeAdapter, ConvertsAChainOfAHundredThousandNodes) {
    familytree tree;
    set_frame(tree, "AC");
    phylonode* bottom = add_deep_chain(tree, 100000);
    add_node(tree, 1, bottom, 0, {}, 1);
    tree.nseq = 2;
    const parsimony::AlignedTree aligned = parsimony::read_aligned_tree(tree);
    ASSERT_EQ(aligned.tree.size(), 2);
    EXPECT_EQ(aligned.tree.left[0], 1);
    EXPECT_EQ(aligned.tree.parent[1], 0);
    ASSERT_EQ(aligned.rows.sequences(), 2);
    EXPECT_EQ(aligned.rows.root_row(), "AC");
    EXPECT_TRUE(aligned.rows.column(0).empty() && aligned.rows.column(1).empty());
}
