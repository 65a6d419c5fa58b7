#include <gtest/gtest.h>

#include <vector>

#include "support/hand_tree.h"

using namespace keldo;

namespace {

// A frame of 24 columns whose site ids are rotated against the columns, so that counting
// must go through pos_id to find which markers are adjacent.
struct CountFrame {
    familytree tree;
    phylonode* root;
    CountFrame() {
        std::vector<int> loci(24);
        for (int c = 0; c < 24; ++c) loci[c] = (c + 5) % 24;
        set_frame(tree, "ACGTACGTACGTACGTACGTACGT", loci);
        root = add_node(tree, 0, nullptr, 0);
    }
    // A child of the root whose markers lie in the given columns.
    phylonode* child(const std::vector<MarkerDef>& by_column) {
        phylonode* node = add_node(tree, -1, root, 0);
        marker* tail = node->markers;
        for (const MarkerDef& m : by_column) {
            tail->next = tree.new_marker(tree.frame.loci_id[m.site], m.from, m.to, nullptr);
            tail = tail->next;
        }
        return node;
    }
};

}  // namespace

TEST(MutationCount, RunsOfInsertionsAndDeletionsCountOnce) {
    struct Case {
        const char* what;
        std::vector<MarkerDef> columns;
        int events;
    };
    const Case cases[] = {
        {"empty list", {}, 0},
        {"three substitutions", {{3, 'A', 'G'}, {4, 'C', 'T'}, {9, 'A', 'N'}}, 3},
        {"deletions 10 11 12", {{10, 'A', '-'}, {11, 'C', '-'}, {12, 'G', '-'}}, 1},
        {"deletions 10 11 13", {{10, 'A', '-'}, {11, 'C', '-'}, {13, 'T', '-'}}, 2},
        {"insertions 2 3 4", {{2, '-', 'A'}, {3, '-', 'C'}, {4, '-', 'G'}}, 1},
        {"insertions 2 4", {{2, '-', 'A'}, {4, '-', 'G'}}, 2},
        {"deletion 5 then insertion 6", {{5, 'A', '-'}, {6, '-', 'T'}}, 2},
        {"insertion deletion insertion", {{20, '-', 'A'}, {21, 'C', '-'}, {22, '-', 'G'}}, 3},
        {"substitution between deletions", {{10, 'A', '-'}, {11, 'C', 'T'}, {12, 'G', '-'}}, 3},
        {"deletion run, substitution, run", {{0, 'A', '-'}, {1, 'C', '-'}, {7, 'T', 'C'}, {8, 'A', '-'}, {9, 'C', '-'}}, 3},
        // Columns 18 and 19 are adjacent although their site ids (23 and 0) are not.
        {"adjacent columns, distant sites", {{18, 'A', '-'}, {19, 'C', '-'}}, 1},
    };
    for (const Case& c : cases) {
        CountFrame f;
        phylonode* node = f.child(c.columns);
        EXPECT_EQ(f.tree.count_one_node(node), c.events) << c.what;
    }
}

TEST(MutationCount, CountAllNodesSetsEveryBranchAndIsRepeatable) {
    CountFrame f;
    phylonode* inner = f.child({{1, 'C', 'T'}, {2, 'G', '-'}, {3, 'T', '-'}});
    phylonode* left = add_node(f.tree, 1, inner, 0, {{f.tree.frame.loci_id[6], 'G', 'A'}});
    phylonode* right = add_node(f.tree, 2, inner, 1);
    f.root->nmut = inner->nmut = left->nmut = right->nmut = 99;
    for (int pass = 0; pass < 2; ++pass) {
        f.tree.count_all_nodes();
        EXPECT_EQ(f.root->nmut, 0);
        EXPECT_EQ(inner->nmut, 2);
        EXPECT_EQ(left->nmut, 1);
        EXPECT_EQ(right->nmut, 0);
    }
}

TEST(MutationCount, DeepChainIsCountedWithoutRecursion) {
    CountFrame f;
    phylonode* node = f.root;
    const int depth = 200000;
    for (int i = 0; i < depth; ++i) node = add_node(f.tree, -1, node, i % 2, {{f.tree.frame.loci_id[i % 24], 'A', 'C'}});
    f.tree.count_all_nodes();
    EXPECT_EQ(node->nmut, 1);
    EXPECT_EQ(f.root->nmut, 0);
}
