#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sequences/dna_data.h"
#include "support/hand_tree.h"
#include "support/random_sequences.h"
#include "support/scratch_dir.h"
#include "treeio/aligned_outputs.h"
#include "treeio/export.h"

using namespace keldo;

namespace {

// Both files as a store of every aligned row writes them.
struct StoreFiles {
    std::string fasta;
    std::string loci;
};
StoreFiles files_from_a_store(familytree& tree, const ScratchDir& dir) {
    DNAdata store;
    SaveAlignedSeq(tree, &store);
    const std::string fasta = dir.at("store.fasta"), loci = dir.at("store_loci.txt");
    store.Save(fasta.c_str());
    store.SaveSiteID(loci.c_str(), tree.frame.crs_pos.get(), 0, store.GetNumSeq() - 1);
    return {read_whole_file(fasta), read_whole_file(loci)};
}

void expect_same_as_store(familytree& tree, const char* what) {
    SCOPED_TRACE(what);
    ScratchDir dir;
    const StoreFiles expected = files_from_a_store(tree, dir);
    const std::string fasta = dir.at("tree.fasta"), loci = dir.at("tree_loci.txt");
    save_aligned_fasta(tree, fasta.c_str());
    save_loci_table(tree, loci.c_str());
    EXPECT_EQ(read_whole_file(fasta), expected.fasta);
    EXPECT_EQ(read_whole_file(loci), expected.loci);
}

// A random binary tree over a frame of `columns` columns whose site ids are shuffled: random
// markers (some repeating a site within one node, some with a space, which leaves the column
// to the markers above), sequence indices on random nodes, inner ones included, and some
// indices without a node or at or past nseq.
void build_random_tree(familytree& tree, std::mt19937& rng, int columns, int nodes, bool root_below_top) {
    std::vector<int> loci(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) loci[static_cast<std::size_t>(c)] = c;
    std::shuffle(loci.begin(), loci.end(), rng);
    set_frame(tree, random_sequence(rng, static_cast<std::size_t>(columns), "ACGT-"), loci);
    for (int c = 0; c < columns; ++c) tree.frame.crs_pos[c] = static_cast<int>(rng() % 40000) - 100;

    std::uniform_int_distribution<int> site(0, columns - 1), count(0, 6);
    std::vector<phylonode*> open;  // nodes with a free child side
    phylonode* root = tree.new_node(-1);
    std::vector<phylonode*> all{root};
    if (root_below_top) familytree::join_tree(root, &tree.top, 0);
    else tree.top.lchild = root;
    open.push_back(root);
    for (int k = 1; k < nodes; ++k) {
        phylonode* parent = open[rng() % open.size()];
        phylonode* node = tree.new_node(-1);
        familytree::join_tree(node, parent, parent->lchild == nullptr ? 0 : 1);
        if (parent->rchild != nullptr) std::erase(open, parent);
        open.push_back(node);
        all.push_back(node);
        marker* tail = node->markers;
        for (int m = count(rng), last = -1; m > 0; --m) {
            const int s = rng() % 5 == 0 && last >= 0 ? last : site(rng);
            tail = tail->next = tree.new_marker(s, 'A', " ACGT-N"[rng() % 7], nullptr);
            last = s;
        }
    }
    for (int m = 0; m < 3; ++m) root->markers->next = tree.new_marker(site(rng), 'A', 'T', root->markers->next);
    tree.nseq = nodes / 2;
    for (int index = 0; index < tree.nseq + 2; ++index)
        if (rng() % 6 != 0) {
            phylonode* node = all[rng() % all.size()];
            if (node->id < 0) node->id = index;
            tree.set_node_of(index, node);
        }
}

}  // namespace

TEST(AlignedOutputs, WorkedExample) {
    familytree tree;
    set_frame(tree, "ACGTAC");
    const int positions[] = {1, 2, 3, 3, 4, 5};
    std::copy(std::begin(positions), std::end(positions), tree.frame.crs_pos.get());
    tree.nseq = 13;
    phylonode* root = add_node(tree, 12, nullptr, 0);
    phylonode* inner = add_node(tree, -1, root, 0, {{1, 'C', 'T'}});
    add_node(tree, 0, inner, 0, {{3, 'T', '-'}});
    add_node(tree, 10, inner, 1, {{1, 'T', 'G'}, {5, 'C', 'A'}, {1, 'T', 'C'}});
    add_node(tree, 13, root, 1, {{0, 'A', 'C'}});  // at nseq: not shown
    // Indices 1 to 9 and 11 have no node and get no row.

    ScratchDir dir;
    const std::string fasta = dir.at("aligned.fasta"), loci = dir.at("loci.txt");
    save_aligned_fasta(tree, fasta.c_str());
    save_loci_table(tree, loci.c_str());
    EXPECT_EQ(read_whole_file(fasta), ">0\nATG-AC\n>10\nAGGTAA\n>12\nACGTAC\n");
    EXPECT_EQ(read_whole_file(loci),
              "      |0|1|2|\n"
              "      | | | |\n"
              "1     |A|A|A|\n"
              "2     |T|G|C|\n"
              "3     |G|G|G|\n"
              "3     |-|T|T|\n"
              "4     |A|A|A|\n"
              "5     |C|A|C|\n");
}

// The files written from the tree are those a store of every aligned row gives, over frames
// of one band, of exactly one and of several bands with a partial last one.
TEST(AlignedOutputs, SameBytesAsFromAStoreOfEveryRow) {
    std::mt19937 rng(2024);
    for (int columns : {1, 63, 64, 65, 200}) {
        for (int round = 0; round < 4; ++round) {
            familytree tree;
            build_random_tree(tree, rng, columns, 2 + static_cast<int>(rng() % 60), round % 2 == 0);
            expect_same_as_store(tree, ("columns " + std::to_string(columns) + ", round " + std::to_string(round)).c_str());
        }
    }
    familytree empty;
    set_frame(empty, "ACGT");
    expect_same_as_store(empty, "no sequence");
}

// A chain far deeper than the call stack allows, with sequences at its top and bottom.
TEST(AlignedOutputs, DeepChainNeedsNoRecursion) {
    familytree tree;
    set_frame(tree, std::string(70, 'A'));
    phylonode* bottom = add_deep_chain(tree, 200000);
    int depth = 0;
    for (phylonode* n = bottom; n->parent != nullptr; n = n->parent, ++depth)
        if (depth % 7 == 0) n->markers->next = tree.new_marker(depth % 70, 'A', "CGT"[depth % 3], nullptr);
    add_node(tree, 1, bottom, 0, {{69, 'A', 'C'}});
    tree.nseq = 2;
    expect_same_as_store(tree, "deep chain");
}
