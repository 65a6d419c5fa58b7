#include <gtest/gtest.h>

#include <string>

#include "sequences/dna_data.h"
#include "support/hand_tree.h"
#include "treeio/export.h"

using namespace keldo;

TEST(SaveAlignedSeq, AppendsEachSequenceNodeNamedByItsIndex) {
    familytree tree;
    set_frame(tree, "ACGTAC");
    tree.nseq = 13;
    phylonode* root = add_node(tree, 12, nullptr, 0);
    phylonode* inner = add_node(tree, -1, root, 0, {{1, 'C', 'T'}});
    add_node(tree, 0, inner, 0, {{3, 'T', '-'}});
    add_node(tree, 10, inner, 1, {{1, 'T', 'G'}, {5, 'C', 'A'}});
    // Indices 1 to 9 and 11 have no node and get no slot.

    DNAdata store;
    store.AddSequence("GG", "kept");
    SaveAlignedSeq(tree, &store);
    ASSERT_EQ(store.GetNumSeq(), 4);
    const char* names[] = {"kept", "0", "10", "12"};
    const char* texts[] = {"GG", "ATG-AC", "AGGTAA", "ACGTAC"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(store.seqname[i], names[i]);
        EXPECT_STREQ(store.GetSeq(i), texts[i]);
    }
    EXPECT_EQ(store.seqlen[3], 6);
}
