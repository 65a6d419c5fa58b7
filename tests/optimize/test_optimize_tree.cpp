#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/output_names.h"
#include "support/scratch_dir.h"
#include "optimize/optimize_tree.h"
#include "support/fasta_records.h"
#include "tree/familytree.h"
#include "treeio/tree_reader.h"
#include "treeio/tree_writer.h"

using namespace keldo;

namespace {

// A keldo tree of a few bundled genomes, two with N runs and ambiguity codes, built as the
// driver builds it (reference first, root last, re-rooted at the root).
std::unique_ptr<familytree> small_real_tree() {
    const std::string dir = KELDO_SOURCE_DIR;
    std::vector<std::string> samples = read_fasta_texts(dir + "/examples/global-genbank-45.fasta");
    samples.resize(10);
    for (const char* extra : {"/tests/data/test3_Nruns_iupac.fasta", "/tests/data/H100_masked_3000_13000.fasta"})
        for (std::string& text : read_fasta_texts(dir + extra)) samples.push_back(text);
    samples.push_back(read_fasta_texts(dir + "/examples/rCRS.fasta").at(0));
    samples.push_back(read_fasta_texts(dir + "/examples/RSRS.fasta").at(0));
    const int n = static_cast<int>(samples.size());
    auto tree = std::make_unique<familytree>();
    tree->Is_human_mtdna();
    testing::internal::CaptureStdout();
    tree->add_tree(samples[n - 2].c_str(), n - 2);
    for (int i = 0; i < n - 2; ++i) tree->add_tree(samples[i].c_str(), i);
    tree->add_tree(samples[n - 1].c_str(), n - 1);
    testing::internal::GetCapturedStdout();
    tree->SetCRS(n - 2);
    tree->SetRoot(n - 1);
    tree->count_all_nodes();
    return tree;
}

std::map<int, std::string> rows_of(const familytree& tree) {
    std::map<int, std::string> rows;
    std::vector<char> buffer(static_cast<std::size_t>(tree.ncol) + 1);
    for (int id = 0; id < tree.nseq; ++id) {
        tree.get_sequence(tree.node_of(id), buffer.data());
        rows[id] = buffer.data();
    }
    return rows;
}

// Inner nodes whose two children hold the same known letter (or gap) in a column hold it too.
void expect_inner_letters_follow_children(const familytree& tree, const phylonode* node) {
    if (node == nullptr) return;
    if (node->id < 0 && node->lchild != nullptr && node->rchild != nullptr) {
        std::vector<char> own(static_cast<std::size_t>(tree.ncol) + 1), a(static_cast<std::size_t>(tree.ncol) + 1), b(static_cast<std::size_t>(tree.ncol) + 1);
        tree.get_sequence(node, own.data());
        tree.get_sequence(node->lchild, a.data());
        tree.get_sequence(node->rchild, b.data());
        for (int c = 0; c < tree.ncol; ++c) {
            const bool known = a[c] == 'A' || a[c] == 'C' || a[c] == 'G' || a[c] == 'T' || a[c] == '-';
            if (known && a[c] == b[c]) {
                ASSERT_EQ(own[c], a[c]) << "column " << c;
            }
        }
    }
    expect_inner_letters_follow_children(tree, node->lchild);
    expect_inner_letters_follow_children(tree, node->rchild);
}

}  // namespace

// The optimised tree keeps every sequence's aligned row letter for letter (N runs and
// ambiguity codes included), its score does not rise, and its tree file reads back into
// the same rows and writes out byte for byte the same.
TEST(OptimizeTree, KeepsRowsAndRoundTripsThroughTheTreeFile) {
    const std::unique_ptr<familytree> source = small_real_tree();
    OptimizeSummary summary;
    const std::unique_ptr<familytree> optimized = optimized_copy(*source, 60, &summary);

    EXPECT_LE(summary.parsimony_after, summary.parsimony_before);
    EXPECT_GT(summary.parsimony_after, 0);
    EXPECT_EQ(rows_of(*optimized), rows_of(*source));
    EXPECT_EQ(optimized->top.lchild->id, source->nseq - 1);
    expect_inner_letters_follow_children(*optimized, optimized->top.lchild);

    ScratchDir scratch;
    const std::string path = scratch.at(optimized_tree_file_name);
    // A budget beyond the clock's range (about 9.2e9 s) means no limit, not no search.
    OptimizeSummary written;
    save_tree(*optimized_copy(*source, 1e99, &written), path.c_str());
    EXPECT_FALSE(written.out_of_time);
    EXPECT_EQ(written.moves, summary.moves);
    EXPECT_EQ(written.parsimony_after, summary.parsimony_after);
    familytree reread;
    load_tree(reread, path.c_str());
    EXPECT_EQ(rows_of(reread), rows_of(*source));
    const std::string again = scratch.at("again.txt");
    save_tree(reread, again.c_str());
    EXPECT_EQ(read_whole_file(again), read_whole_file(path));
}

// The supports belong to the copy's inner nodes, one for every inner node below the top two
// (a binary tree's non-trivial splits), each from 0 to 1.
TEST(OptimizeTree, SupportsCoverTheCopysInnerBranches) {
    const std::unique_ptr<familytree> source = small_real_tree();
    NodeSupports supports;
    const std::unique_ptr<familytree> optimized = optimized_copy(*source, 60, nullptr, &supports);
    int inner = 0;
    std::vector<const phylonode*> pending{optimized->top.lchild};
    while (!pending.empty()) {
        const phylonode* node = pending.back();
        pending.pop_back();
        if (node->id < 0) ++inner;
        for (const phylonode* child : {node->lchild, node->rchild})
            if (child != nullptr) pending.push_back(child);
    }
    EXPECT_EQ(static_cast<int>(supports.size()), inner - 1);  // the root sequence's child has a trivial split
    for (const auto& [node, support] : supports) {
        EXPECT_LT(node->id, 0);
        EXPECT_GE(support, 0.0);
        EXPECT_LE(support, 1.0);
    }
}

TEST(OptimizeTree, SummaryLineNamesScoresAndMoves) {
    OptimizeSummary summary;
    summary.parsimony_before = 120;
    summary.parsimony_after = 100;
    summary.moves = 7;
    summary.rounds = 2;
    summary.seconds = 1.5;
    EXPECT_EQ(summary_line(summary), "parsimony 120 -> 100 after 7 moves (2 rounds, 1.5 s)");
    summary.out_of_time = true;
    EXPECT_EQ(summary_line(summary), "parsimony 120 -> 100 after 7 moves (2 rounds, time limit reached, 1.5 s)");
}
