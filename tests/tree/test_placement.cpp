#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/error.h"
#include "align/fragment_chain.h"
#include "tree/familytree.h"
#include "tree/placement.h"

using namespace keldo;

namespace {

using Markers = std::vector<std::tuple<int, char, char>>;  // (site, from, to) in list order

Markers markers_of(const phylonode* node) {
    Markers list;
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) list.emplace_back(m->site, m->from, m->to);
    return list;
}

// Adds gap-free sequences of one length: the first through add_tree, every later one merged
// with the trivial script and then placed, so these tests do not depend on the aligner.
// The plain search scores every node first, so that the tests can read the nodes' values
// (placement itself goes through the index, which leaves them alone).
void add_aligned(familytree& tree, const std::string& seq, int index) {
    if (tree.top.lchild == nullptr) {
        testing::internal::CaptureStdout();
        tree.add_tree(seq.c_str(), index);
        testing::internal::GetCapturedStdout();
        return;
    }
    FragmentChain chain;
    chain.insert(BLK, static_cast<int>(seq.size()));
    tree.reconstruct_seq(seq.c_str(), &chain);
    if (tree.top.lchild->lchild != nullptr) tree.calculate_abvalue_from_node(tree.top.lchild);
    place_merged_sequence(tree, index);
}

std::string sequence_of(familytree& tree, const phylonode* node) {
    tree.get_sequence(node, tree.frame.node_seq.get());
    return tree.frame.node_seq.get();
}

}  // namespace

// The console line of an insertion is the driver's: the tree itself prints nothing.
TEST(Placement, FirstSequenceBecomesRootSilently) {
    familytree tree;
    testing::internal::CaptureStdout();
    tree.add_tree("ACGT", 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    phylonode* root = tree.top.lchild;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->id, 7);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->lchild, nullptr);
    EXPECT_TRUE(markers_of(root).empty());
    EXPECT_EQ(tree.seq_nodes[7], root);
    EXPECT_EQ(tree.nseq, 1);
    EXPECT_EQ(std::string(tree.frame.root_seq.get()), "ACGT");
}

TEST(Placement, BadIndexIsRefusedWithoutChange) {
    familytree tree;
    for (int index : {-1, familytree::max_sequences}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(tree.add_tree("ACGT", index), KeldoError);
        EXPECT_EQ(tree.top.lchild, nullptr);
        EXPECT_EQ(tree.nseq, 0);
    }
    add_aligned(tree, "ACGT", 1999);
    EXPECT_THROW(tree.add_tree("ACGT", 1999), std::logic_error);
    EXPECT_EQ(tree.nseq, 1);
}

TEST(Placement, SecondSequenceIsRootsLeftChild) {
    familytree tree;
    add_aligned(tree, "AAAAAA", 0);
    add_aligned(tree, "AAAAAA", 1);
    phylonode* root = tree.top.lchild;
    ASSERT_EQ(root->lchild, tree.seq_nodes[1]);
    EXPECT_EQ(root->rchild, nullptr);
    EXPECT_TRUE(markers_of(root->lchild).empty());

    familytree other;
    add_aligned(other, "AAAAAA", 0);
    add_aligned(other, "CAAAGT", 1);
    EXPECT_EQ(markers_of(other.seq_nodes[1]), (Markers{{0, 'A', 'C'}, {4, 'A', 'G'}, {5, 'A', 'T'}}));
}

// R = AAAAAA, S0 = AAAAAC, S1 = AAAACC, S2 = GAAAAA.
TEST(Placement, FourSequenceExampleNodeByNode) {
    familytree tree;
    add_aligned(tree, "AAAAAA", 0);
    add_aligned(tree, "AAAAAC", 1);
    phylonode* r = tree.seq_nodes[0];
    phylonode* s0 = tree.seq_nodes[1];
    EXPECT_EQ(r->lchild, s0);
    EXPECT_EQ(markers_of(s0), (Markers{{5, 'A', 'C'}}));

    add_aligned(tree, "AAAACC", 2);
    EXPECT_EQ(s0->avalue, -1);
    EXPECT_EQ(s0->bvalue, 0);
    phylonode* i = r->lchild;
    phylonode* s1 = tree.seq_nodes[2];
    ASSERT_NE(i, s0);
    EXPECT_EQ(i->id, -1);
    EXPECT_EQ(i->parent, r);
    EXPECT_EQ(i->lchild, s0);
    EXPECT_EQ(i->rchild, s1);
    EXPECT_EQ(s0->parent, i);
    EXPECT_EQ(s1->parent, i);
    EXPECT_EQ(markers_of(i), (Markers{{5, 'A', 'C'}}));
    EXPECT_TRUE(markers_of(s0).empty());
    EXPECT_EQ(markers_of(s1), (Markers{{4, 'A', 'C'}}));

    add_aligned(tree, "GAAAAA", 3);
    EXPECT_EQ(std::make_pair(i->avalue, i->bvalue), std::make_pair(0, 1));
    EXPECT_EQ(std::make_pair(s0->avalue, s0->bvalue), std::make_pair(1, 1));
    EXPECT_EQ(std::make_pair(s1->avalue, s1->bvalue), std::make_pair(1, 2));
    phylonode* j = r->lchild;
    phylonode* s2 = tree.seq_nodes[3];
    EXPECT_EQ(j->id, -1);
    EXPECT_EQ(j->parent, r);
    EXPECT_EQ(j->lchild, i);
    EXPECT_EQ(j->rchild, s2);
    EXPECT_EQ(i->parent, j);
    EXPECT_TRUE(markers_of(j).empty());
    EXPECT_EQ(markers_of(i), (Markers{{5, 'A', 'C'}}));
    EXPECT_EQ(markers_of(s2), (Markers{{0, 'A', 'G'}}));
    EXPECT_EQ(r->rchild, nullptr);
    EXPECT_EQ(sequence_of(tree, s1), "AAAACC");
}

// Best on its parent's right side keeps that side; the new leaf goes left.
TEST(Placement, RightChildKeepsItsSide) {
    familytree tree;
    add_aligned(tree, "AAAAAA", 0);
    add_aligned(tree, "AAAAAC", 1);
    add_aligned(tree, "AAAACC", 2);
    phylonode* s1 = tree.seq_nodes[2];
    phylonode* i = s1->parent;
    add_aligned(tree, "AAATCC", 3);
    phylonode* k = i->rchild;
    ASSERT_NE(k, s1);
    EXPECT_EQ(k->rchild, s1);
    EXPECT_EQ(k->lchild, tree.seq_nodes[3]);
    EXPECT_EQ(markers_of(k), (Markers{{4, 'A', 'C'}}));
    EXPECT_TRUE(markers_of(s1).empty());
    EXPECT_EQ(markers_of(tree.seq_nodes[3]), (Markers{{3, 'A', 'T'}}));
}

// A new sequence equal to best: the inner node takes all of best's differences.
TEST(Placement, IdenticalToBestEmptiesBothLeaves) {
    familytree tree;
    add_aligned(tree, "AAAAAA", 0);
    add_aligned(tree, "ACAAGA", 1);
    add_aligned(tree, "ACAAGA", 2);
    phylonode* i = tree.seq_nodes[1]->parent;
    EXPECT_EQ(markers_of(i), (Markers{{1, 'A', 'C'}, {4, 'A', 'G'}}));
    EXPECT_TRUE(markers_of(tree.seq_nodes[1]).empty());
    EXPECT_TRUE(markers_of(tree.seq_nodes[2]).empty());
}

// Where best, its parent and the new sequence all differ the inner node takes 'N'; a branch
// whose two ends would both be 'N' gets no marker.
TEST(Placement, ThreeWayColumnsGiveNAndNeverNToN) {
    familytree tree;
    add_aligned(tree, "AAAAAA", 0);
    add_aligned(tree, "CCAAGA", 1);
    add_aligned(tree, "CGAAAT", 2);
    phylonode* s0 = tree.seq_nodes[1];
    phylonode* s1 = tree.seq_nodes[2];
    phylonode* i = s0->parent;
    EXPECT_EQ(markers_of(i), (Markers{{0, 'A', 'C'}, {1, 'A', 'N'}}));
    EXPECT_EQ(markers_of(s0), (Markers{{1, 'N', 'C'}, {4, 'A', 'G'}}));
    EXPECT_EQ(markers_of(s1), (Markers{{1, 'N', 'G'}, {5, 'A', 'T'}}));

    // I, S0 and S1 all score (-1, 0); I comes first in pre-order. Best's state is 'N' in
    // column 1, so best gets no N -> N marker there.
    add_aligned(tree, "CTAAAA", 3);
    EXPECT_EQ(std::make_pair(i->avalue, i->bvalue), std::make_pair(-1, 0));
    EXPECT_EQ(std::make_pair(s0->avalue, s0->bvalue), std::make_pair(-1, 0));
    EXPECT_EQ(std::make_pair(s1->avalue, s1->bvalue), std::make_pair(-1, 0));
    phylonode* j = i->parent;
    phylonode* s2 = tree.seq_nodes[3];
    EXPECT_EQ(j->lchild, i);
    EXPECT_EQ(j->rchild, s2);
    EXPECT_EQ(markers_of(j), (Markers{{0, 'A', 'C'}, {1, 'A', 'N'}}));
    EXPECT_TRUE(markers_of(i).empty());
    EXPECT_EQ(markers_of(s2), (Markers{{1, 'N', 'T'}}));

    // S0 and S2 tie at (-2, -1) and S0 comes first in pre-order. Its parent I has 'N' in
    // column 1, so the new inner node gets no N -> N marker there.
    add_aligned(tree, "CTAAGA", 4);
    phylonode* k = s0->parent;
    ASSERT_NE(k, i);
    EXPECT_EQ(k->parent, i);
    EXPECT_EQ(markers_of(k), (Markers{{4, 'A', 'G'}}));
    EXPECT_EQ(markers_of(s0), (Markers{{1, 'N', 'C'}}));
    EXPECT_EQ(markers_of(tree.seq_nodes[4]), (Markers{{1, 'N', 'T'}}));
}

// Gaps are states like letters: a deletion gets `to` '-', an opened column `from` '-'.
TEST(Placement, GapsBecomeDeletionAndInsertionMarkers) {
    familytree tree;
    add_aligned(tree, "ACGTA", 0);
    FragmentChain chain;
    chain.insert(BLK, 2);
    chain.insert(INS, 2);
    chain.insert(BLK, 1);
    chain.insert(DEL, 1);
    chain.insert(BLK, 1);
    tree.reconstruct_seq("AGTTTA", &chain);  // A - G T T T A against A C G - - T A
    place_merged_sequence(tree, 1);
    EXPECT_EQ(markers_of(tree.seq_nodes[1]), (Markers{{1, 'C', '-'}, {5, '-', 'T'}, {6, '-', 'T'}}));
    EXPECT_EQ(sequence_of(tree, tree.seq_nodes[1]), "A-GTTTA");
    EXPECT_EQ(sequence_of(tree, tree.seq_nodes[0]), "ACG--TA");
}

namespace {

// Root R (AAA) with one inner child I holding X (left) and Y (right); built by hand so the
// scores can be set up exactly.
struct ScoredTree {
    familytree tree;
    phylonode* r = tree.new_node(0);
    phylonode* i = tree.new_node(-1);
    phylonode* x = tree.new_node(1);
    phylonode* y = tree.new_node(2);

    ScoredTree() {
        tree.InitializeCombRoot("AAA");
        tree.top.lchild = r;
        familytree::join_tree(i, r, 0);
        familytree::join_tree(x, i, 0);
        familytree::join_tree(y, i, 1);
        x->markers->next = tree.new_marker(0, 'A', 'C', tree.new_marker(2, 'A', 'T', nullptr));
        y->markers->next = tree.new_marker(1, 'A', 'G', nullptr);
    }
};

}  // namespace

TEST(Placement, SearchTieBreaks) {
    struct Case {
        const char* what;
        const char* new_seq;
        int zero_weight_site;  // -1 for none
        int want;              // 0 = R, 1 = X, 2 = Y
        std::pair<int, int> x_scores, y_scores;
    };
    const std::vector<Case> cases = {
        {"equal avalue, lower bvalue wins though later", "CGA", -1, 2, {-1, 1}, {-1, 0}},
        {"weight 0 site counts nowhere; full tie, first in pre-order", "CGA", 2, 1, {-1, 0}, {-1, 0}},
        {"weight 0 site shared with the new sequence does not count", "CGA", 1, 1, {-1, 1}, {0, 0}},
        {"nothing below (0, 0): the root, which is first", "AAA", -1, 0, {0, 2}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoredTree t;
        if (c.zero_weight_site >= 0) t.tree.frame.site_weight[c.zero_weight_site] = 0;
        std::string(c.new_seq).copy(t.tree.frame.new_seq.get(), 3);
        t.tree.frame.new_seq[3] = '\0';
        phylonode* nodes[] = {t.r, t.x, t.y};
        EXPECT_EQ(t.tree.calculate_abvalue_from_node(t.r), nodes[c.want]);
        EXPECT_EQ(std::make_pair(t.x->avalue, t.x->bvalue), c.x_scores);
        EXPECT_EQ(std::make_pair(t.y->avalue, t.y->bvalue), c.y_scores);
    }
}

// When the root wins, the new sequence goes above the root's child, never above the root.
TEST(Placement, RootWinningPutsNewSequenceBelowIt) {
    ScoredTree t;
    t.tree.set_node_of(0, t.r);
    t.tree.set_node_of(1, t.x);
    t.tree.set_node_of(2, t.y);
    FragmentChain chain;
    chain.insert(BLK, 3);
    t.tree.reconstruct_seq("AAA", &chain);
    place_merged_sequence(t.tree, 3);
    EXPECT_EQ(t.tree.top.lchild, t.r);
    EXPECT_EQ(t.r->parent, nullptr);
    phylonode* j = t.r->lchild;
    EXPECT_EQ(j->lchild, t.i);
    EXPECT_EQ(j->rchild, t.tree.seq_nodes[3]);
    EXPECT_TRUE(markers_of(j).empty());
}

// A caterpillar 200,000 levels deep: the search walks it without exhausting the stack.
TEST(Placement, DeepTreeSearch) {
    familytree tree;
    tree.InitializeCombRoot("A");
    phylonode* root = tree.new_node(0);
    tree.top.lchild = root;
    phylonode* spine = root;
    phylonode* deepest_leaf = nullptr;
    for (int level = 0; level < 200000; ++level) {
        phylonode* inner = tree.new_node(-1);
        phylonode* leaf = tree.new_node(-1);
        familytree::join_tree(inner, spine, 0);
        familytree::join_tree(leaf, inner, 1);
        spine = inner;
        deepest_leaf = leaf;
    }
    deepest_leaf->markers->next = tree.new_marker(0, 'A', 'C', nullptr);
    tree.frame.new_seq[0] = 'C';
    tree.frame.new_seq[1] = '\0';
    EXPECT_EQ(tree.calculate_abvalue_from_node(root), deepest_leaf);
    EXPECT_EQ(deepest_leaf->avalue, -1);
}
