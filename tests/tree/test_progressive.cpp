#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "align/fragment_chain.h"
#include "tree/familytree.h"

using namespace keldo;

namespace {

using Script = std::vector<std::pair<int, int>>;  // (kind, length) from the first column on

FragmentChain* fill_chain(FragmentChain& chain, const Script& script) {
    for (auto it = script.rbegin(); it != script.rend(); ++it) chain.insert(it->first, it->second);
    return &chain;
}

void merge(familytree& tree, const std::string& seq, const Script& script) {
    FragmentChain chain;
    tree.reconstruct_seq(seq.c_str(), fill_chain(chain, script));
}

std::vector<int> first_ints(const int* array, int n) { return std::vector<int>(array, array + n); }

struct Frame {
    std::string comb_root, root_seq;
    std::vector<int> loci_id, pos_id;
};

Frame frame_of(const familytree& tree) {
    return {tree.frame.comb_root.get(), tree.frame.root_seq.get(), first_ints(tree.frame.loci_id.get(), tree.ncol), first_ints(tree.frame.pos_id.get(), tree.ncol)};
}

void expect_frame(const familytree& tree, const Frame& want) {
    EXPECT_EQ(tree.ncol, static_cast<int>(want.comb_root.size()));
    EXPECT_EQ(std::string(tree.frame.comb_root.get()), want.comb_root);
    EXPECT_EQ(std::string(tree.frame.root_seq.get()), want.root_seq);
    EXPECT_EQ(first_ints(tree.frame.loci_id.get(), tree.ncol), want.loci_id);
    EXPECT_EQ(first_ints(tree.frame.pos_id.get(), tree.ncol), want.pos_id);
}

}  // namespace

TEST(ProgressiveMerge, InitializeDefinesFrameWithIdentitySiteIds) {
    familytree tree;
    tree.InitializeCombRoot("ACGTA");
    expect_frame(tree, {"ACGTA", "ACGTA", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}});
}

// Each row starts from the frame ACGTA (site ids 0..4) and merges one new sequence.
TEST(ProgressiveMerge, ScriptsOpenColumnsAndKeepSiteIds) {
    struct Case {
        const char* what;
        const char* seq;
        Script script;
        Frame want;
        const char* new_seq;
    };
    const std::vector<Case> cases = {
        {"insertion in the middle", "ACGCCTA", {{BLK, 3}, {INS, 2}, {BLK, 2}},
         {"ACGCCTA", "ACG--TA", {0, 1, 2, 5, 6, 3, 4}, {0, 1, 2, 5, 6, 3, 4}}, "ACGCCTA"},
        {"same as the combined root", "ACGTA", {{BLK, 5}},
         {"ACGTA", "ACGTA", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}, "ACGTA"},
        {"substitution run", "ACCTA", {{BLK, 2}, {POI, 1}, {BLK, 2}},
         {"ACGTA", "ACGTA", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}, "ACCTA"},
        {"insertion at the end", "ACGTAGG", {{BLK, 5}, {INS, 2}},
         {"ACGTAGG", "ACGTA--", {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}}, "ACGTAGG"},
        {"insertion at the start", "TACGTA", {{INS, 1}, {BLK, 5}},
         {"TACGTA", "-ACGTA", {5, 0, 1, 2, 3, 4}, {1, 2, 3, 4, 5, 0}}, "TACGTA"},
        {"two insertions numbered in column order", "TACGGTA", {{INS, 1}, {BLK, 3}, {INS, 1}, {BLK, 2}},
         {"TACGGTA", "-ACG-TA", {5, 0, 1, 2, 6, 3, 4}, {1, 2, 3, 5, 6, 0, 4}}, "TACGGTA"},
        {"deletion", "ATA", {{BLK, 1}, {DEL, 2}, {BLK, 2}},
         {"ACGTA", "ACGTA", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}, "A--TA"},
        {"neighbouring runs of one kind", "ACGCCTA", {{BLK, 2}, {BLK, 1}, {INS, 1}, {INS, 1}, {BLK, 2}},
         {"ACGCCTA", "ACG--TA", {0, 1, 2, 5, 6, 3, 4}, {0, 1, 2, 5, 6, 3, 4}}, "ACGCCTA"},
        {"insertion against a deletion", "AGGTA", {{BLK, 1}, {DEL, 2}, {INS, 2}, {BLK, 2}},
         {"ACGGGTA", "ACG--TA", {0, 1, 2, 5, 6, 3, 4}, {0, 1, 2, 5, 6, 3, 4}}, "A--GGTA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        familytree tree;
        tree.InitializeCombRoot("ACGTA");
        merge(tree, c.seq, c.script);
        expect_frame(tree, c.want);
        EXPECT_EQ(std::string(tree.frame.new_seq.get()), c.new_seq);
    }
}

// A second merge sees the gaps and site ids of the first: the root keeps gaps in every
// column opened after it, and a repeated insertion reuses the columns opened before.
TEST(ProgressiveMerge, LaterMergesBuildOnGrownFrame) {
    familytree tree;
    tree.InitializeCombRoot("ACGTA");
    merge(tree, "ACGCCTA", {{BLK, 3}, {INS, 2}, {BLK, 2}});
    merge(tree, "TACGCCTA", {{INS, 1}, {BLK, 7}});
    expect_frame(tree, {"TACGCCTA", "-ACG--TA", {7, 0, 1, 2, 5, 6, 3, 4}, {1, 2, 3, 6, 7, 4, 5, 0}});
    EXPECT_EQ(std::string(tree.frame.new_seq.get()), "TACGCCTA");
    merge(tree, "ACGCTA", {{DEL, 1}, {BLK, 4}, {DEL, 1}, {BLK, 2}});
    expect_frame(tree, {"TACGCCTA", "-ACG--TA", {7, 0, 1, 2, 5, 6, 3, 4}, {1, 2, 3, 6, 7, 4, 5, 0}});
    EXPECT_EQ(std::string(tree.frame.new_seq.get()), "-ACGC-TA");
}

// A merge that opens columns builds the next frame in the spare buffers and swaps them in; one
// that opens none leaves the frame where it is and writes only the new row.
TEST(ProgressiveMerge, SpareBuffersAreSwappedNotCopied) {
    familytree tree;
    tree.InitializeCombRoot("ACGTA");
    char* comb_root = tree.frame.comb_root.get();
    char* root_seq = tree.frame.root_seq.get();
    int* loci_id = tree.frame.loci_id.get();
    char* spare_comb_root = tree.frame.spare_comb_root.get();
    char* spare_root_seq = tree.frame.spare_root_seq.get();
    int* spare_loci_id = tree.frame.spare_loci_id.get();
    merge(tree, "ACGGTA", {{BLK, 3}, {INS, 1}, {BLK, 2}});
    EXPECT_EQ(tree.frame.comb_root.get(), spare_comb_root);
    EXPECT_EQ(tree.frame.root_seq.get(), spare_root_seq);
    EXPECT_EQ(tree.frame.loci_id.get(), spare_loci_id);
    EXPECT_EQ(tree.frame.spare_comb_root.get(), comb_root);
    EXPECT_EQ(tree.frame.spare_root_seq.get(), root_seq);
    EXPECT_EQ(tree.frame.spare_loci_id.get(), loci_id);

    merge(tree, "ACTA", {{BLK, 2}, {DEL, 2}, {POI, 1}, {BLK, 1}});
    EXPECT_EQ(tree.frame.comb_root.get(), spare_comb_root);
    EXPECT_EQ(tree.frame.root_seq.get(), spare_root_seq);
    EXPECT_EQ(tree.frame.loci_id.get(), spare_loci_id);
    expect_frame(tree, {"ACGGTA", "ACG-TA", {0, 1, 2, 5, 3, 4}, {0, 1, 2, 4, 5, 3}});
    EXPECT_EQ(std::string(tree.frame.new_seq.get()), "AC--TA");
}

TEST(ProgressiveMerge, BlankHelpers) {
    char text[8] = "xxxxxxx";
    familytree::AddBlank(text, 2, 3);
    EXPECT_STREQ(text, "xx---");
    int numbers[6] = {9, 9, 9, 9, 9, 9};
    familytree::AddBlankNum(numbers, 1, 40, 3);
    EXPECT_EQ(std::vector<int>(numbers, numbers + 6), (std::vector<int>{9, 40, 41, 42, 9, 9}));
    int source[4] = {1, 2, 3, 4};
    familytree::numcpy(numbers, source, 3, 1, 3);
    EXPECT_EQ(std::vector<int>(numbers, numbers + 6), (std::vector<int>{9, 40, 41, 2, 3, 4}));
}

// A script that does not account for every letter of both sequences exactly once is a fault
// of the aligner; the merge refuses it before touching the frame.
TEST(ProgressiveMerge, FaultyScriptsAreRefusedAndFrameIsKept) {
    struct Case {
        const char* what;
        const char* seq;
        Script script;
    };
    const std::vector<Case> cases = {
        {"too few frame columns", "ACGT", {{BLK, 4}}},
        {"too many frame columns", "ACGTA", {{BLK, 5}, {DEL, 1}}},
        {"too few letters", "ACGTAC", {{BLK, 5}}},
        {"too many letters", "ACGT", {{BLK, 4}, {POI, 1}}},
        {"empty script", "ACGTA", {}},
        {"negative length", "ACGTA", {{BLK, 6}, {DEL, -1}}},
        {"unknown kind", "ACGTA", {{BLK, 4}, {7, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        familytree tree;
        tree.InitializeCombRoot("ACGTA");
        Frame before = frame_of(tree);
        EXPECT_THROW(merge(tree, c.seq, c.script), std::logic_error);
        expect_frame(tree, before);
    }
}

// The frame grows with the data: a 60,000-column insertion into a 20,000-column frame keeps
// every column, site id and the old root across the regrowth of all frame buffers; only a
// frame beyond the 32-bit site ids is refused, and then the frame is left as it was.
TEST(ProgressiveMerge, FrameGrowsPastAnyFirstCapacity) {
    std::string first;
    for (int i = 0; i < 20000; ++i) first += "ACGT"[(i * 7 + i / 5) % 4];
    familytree tree;
    tree.InitializeCombRoot(first.c_str());
    const std::string inserted(60000, 'G');
    const std::string longer = first.substr(0, 10000) + inserted + first.substr(10000);
    merge(tree, longer, {{BLK, 10000}, {INS, 60000}, {BLK, 10000}});
    ASSERT_EQ(tree.ncol, 80000);
    EXPECT_GE(tree.frame.capacity(), 80001u);
    EXPECT_EQ(std::string(tree.frame.comb_root.get()), longer);
    EXPECT_EQ(std::string(tree.frame.root_seq.get()), first.substr(0, 10000) + std::string(60000, '-') + first.substr(10000));
    EXPECT_EQ(std::string(tree.frame.new_seq.get()), longer);
    for (int c : {0, 9999, 10000, 69999, 70000, 79999}) {
        const int site = c < 10000 ? c : c < 70000 ? 20000 + (c - 10000) : c - 60000;
        EXPECT_EQ(tree.frame.loci_id[c], site) << c;
        EXPECT_EQ(tree.frame.pos_id[site], c) << c;
    }

    const Frame before = frame_of(tree);
    const std::size_t capacity = tree.frame.capacity();
    EXPECT_THROW(tree.reserve_columns(static_cast<std::size_t>(familytree::max_columns) + 1), KeldoError);
    EXPECT_EQ(tree.frame.capacity(), capacity);
    expect_frame(tree, before);
}
