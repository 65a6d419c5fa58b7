#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/hand_tree.h"

using namespace keldo;

TEST(SetCRS, ReferencePositionsAndInsertionOffsets) {
    struct Case {
        const char* reference;
        std::vector<int> pos;
        std::vector<int> ins;
    };
    const Case cases[] = {
        {"ACGT", {1, 2, 3, 4}, {0, 0, 0, 0}},
        {"ACGTA--C", {1, 2, 3, 4, 5, 5, 5, 6}, {0, 0, 0, 0, 0, 1, 2, 0}},
        {"--AC-", {0, 0, 1, 2, 2}, {1, 2, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        familytree tree;
        set_frame(tree, c.reference);
        add_node(tree, 3, nullptr, 0);
        tree.SetCRS(3);
        EXPECT_EQ(std::vector<int>(tree.frame.crs_pos.get(), tree.frame.crs_pos.get() + tree.ncol), c.pos) << c.reference;
        EXPECT_EQ(std::vector<int>(tree.frame.crs_ins.get(), tree.frame.crs_ins.get() + tree.ncol), c.ins) << c.reference;
        EXPECT_EQ(tree.GetCRSInfo(), tree.frame.crs_pos.get());
    }
}

TEST(SetCRS, ReadsTheFullSequenceOfAChildAndIgnoresUnknownIndices) {
    familytree tree;
    set_frame(tree, "ACGT");
    phylonode* root = add_node(tree, 0, nullptr, 0);
    add_node(tree, 1, root, 0, {{1, 'C', '-'}});
    tree.SetCRS(1);
    EXPECT_EQ(std::vector<int>(tree.frame.crs_pos.get(), tree.frame.crs_pos.get() + 4), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(std::vector<int>(tree.frame.crs_ins.get(), tree.frame.crs_ins.get() + 4), (std::vector<int>{0, 1, 0, 0}));
    for (int index : {7, -1, familytree::max_sequences}) {
        tree.SetCRS(index);
        EXPECT_EQ(tree.frame.crs_pos[1], 1);
        EXPECT_EQ(tree.frame.crs_ins[1], 1);
    }
}

namespace {

// root 0 -> inner I -> { leaf 1, inner J -> { leaf 2, leaf 3 } }, every branch with markers.
struct RerootTree {
    familytree tree;
    phylonode *root, *inner, *leaf1, *inner_j, *leaf2, *leaf3;
    std::map<int, std::string> before;  // full sequence of each sequence node

    RerootTree() {
        set_frame(tree, "ACGTACGTAC");
        root = add_node(tree, 0, nullptr, 0);
        inner = add_node(tree, -1, root, 0, {{1, 'C', 'T'}, {5, 'C', '-'}}, 2);
        leaf1 = add_node(tree, 1, inner, 0, {{0, 'A', 'G'}, {5, '-', 'C'}, {9, 'C', 'A'}}, 3);
        inner_j = add_node(tree, -1, inner, 1, {{2, 'G', 'A'}}, 1);
        leaf2 = add_node(tree, 2, inner_j, 0, {{3, 'T', 'C'}}, 1);
        leaf3 = add_node(tree, 3, inner_j, 1, {{2, 'A', 'C'}}, 1);
        tree.nseq = 4;
        for (int i = 0; i < 4; ++i) before[i] = sequence_of(tree, tree.seq_nodes[i]);
    }
};

std::vector<std::string> marker_list(const phylonode* node) {
    std::vector<std::string> out;
    for (const marker* m = node->markers->next; m != nullptr; m = m->next)
        out.push_back(std::to_string(m->site) + m->from + m->to);
    return out;
}

using Markers = std::vector<std::string>;

}  // namespace

TEST(SetRoot, LeafBelowTheRootsChildReversesThePath) {
    RerootTree t;
    t.tree.SetRoot(1);

    EXPECT_EQ(t.tree.top.lchild, t.leaf1);
    EXPECT_EQ(t.leaf1->parent, nullptr);
    EXPECT_EQ(t.leaf1->lchild, t.inner);
    EXPECT_EQ(t.leaf1->rchild, nullptr);
    EXPECT_EQ(t.inner->parent, t.leaf1);
    EXPECT_EQ(t.inner->lchild, t.root);
    EXPECT_EQ(t.inner->rchild, t.inner_j);
    EXPECT_EQ(t.root->parent, t.inner);
    EXPECT_EQ(t.root->lchild, nullptr);
    EXPECT_EQ(t.root->rchild, nullptr);
    EXPECT_EQ(t.inner_j->parent, t.inner);

    // Each path branch's list moved one node down the reversed path, states exchanged.
    EXPECT_EQ(marker_list(t.leaf1), Markers{});
    EXPECT_EQ(marker_list(t.inner), (Markers{"0GA", "5C-", "9AC"}));
    EXPECT_EQ(marker_list(t.root), (Markers{"1TC", "5-C"}));
    EXPECT_EQ(marker_list(t.inner_j), Markers{"2GA"});
    EXPECT_EQ(marker_list(t.leaf2), Markers{"3TC"});
    EXPECT_EQ(marker_list(t.leaf3), Markers{"2AC"});

    EXPECT_EQ(std::string(t.tree.frame.root_seq.get()), t.before[1]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sequence_of(t.tree, t.tree.seq_nodes[i]), t.before[i]) << i;

    t.tree.count_all_nodes();
    EXPECT_EQ(t.leaf1->nmut, 0);
    EXPECT_EQ(t.inner->nmut, 3);
    EXPECT_EQ(t.root->nmut, 2);
}

TEST(SetRoot, DeepLeafKeepsEverySequence) {
    RerootTree t;
    t.tree.SetRoot(3);
    EXPECT_EQ(t.tree.top.lchild, t.leaf3);
    EXPECT_EQ(t.inner_j->lchild, t.inner);
    EXPECT_EQ(t.inner_j->rchild, t.leaf2);
    EXPECT_EQ(t.inner->lchild, t.root);
    EXPECT_EQ(t.inner->rchild, t.leaf1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sequence_of(t.tree, t.tree.seq_nodes[i]), t.before[i]) << i;
}

TEST(SetRoot, CurrentRootOrUnknownIndexChangesNothing) {
    for (int index : {0, 9, -1, familytree::max_sequences}) {
        RerootTree t;
        t.tree.SetRoot(index);
        t.tree.SetRootTopologyOnly(index);
        EXPECT_EQ(t.tree.top.lchild, t.root) << index;
        EXPECT_EQ(t.root->lchild, t.inner) << index;
        EXPECT_EQ(t.root->rchild, nullptr) << index;
        EXPECT_EQ(marker_list(t.inner), (Markers{"1CT", "5C-"})) << index;
        EXPECT_EQ(t.inner->nmut, 2) << index;
        EXPECT_EQ(std::string(t.tree.frame.root_seq.get()), "ACGTACGTAC") << index;
    }
}

TEST(SetRootTopologyOnly, MovesCountsInsteadOfMarkers) {
    RerootTree t;
    t.root->nmut = 0;
    t.tree.SetRootTopologyOnly(2);
    EXPECT_EQ(t.tree.top.lchild, t.leaf2);
    EXPECT_EQ(t.leaf2->lchild, t.inner_j);
    EXPECT_EQ(t.inner_j->lchild, t.inner);
    EXPECT_EQ(t.inner->lchild, t.root);
    EXPECT_EQ(t.leaf2->nmut, 0);
    EXPECT_EQ(t.inner_j->nmut, 1);  // former nmut of leaf 2
    EXPECT_EQ(t.inner->nmut, 1);    // former nmut of J
    EXPECT_EQ(t.root->nmut, 2);     // former nmut of I
    EXPECT_EQ(t.leaf1->nmut, 3);
    EXPECT_EQ(marker_list(t.leaf2), Markers{"3TC"});
    EXPECT_EQ(std::string(t.tree.frame.root_seq.get()), "ACGTACGTAC");
}
