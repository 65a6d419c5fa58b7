#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "align/fragment_chain.h"
#include "tree/familytree.h"
#include "tree/placement.h"
#include "support/tree_invariants.h"

using namespace keldo;

namespace {

// Derives a new sequence from a frame row (a node's sequence, gaps included) by random
// substitutions (some to 'N'), deletions, filled gaps and insertions, and writes down the
// edit script against the combined root as it goes. Every frame column of the combined root
// holds a letter, so a kept or filled column is a letter pair and a gap a deletion.
struct DerivedSequence {
    std::string text;
    std::vector<std::pair<int, int>> script;

    void add_run(int kind, int length) {
        if (!script.empty() && script.back().first == kind && length == 1 && kind != INS) ++script.back().second;
        else script.emplace_back(kind, length);
    }
};

DerivedSequence derive(const std::string& row, std::mt19937& rng) {
    const char letters[] = "ACGTN";
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    auto letter = [&] { return letters[rng() % (chance(80) ? 4 : 5)]; };
    DerivedSequence out;
    auto insertion = [&] {
        int length = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < length; ++i) out.text += letter();
        out.add_run(INS, length);
    };
    for (char state : row) {
        if (chance(3)) insertion();
        char next = state;
        if (state == '-') {
            if (chance(25)) next = letter();
        } else if (chance(6)) {
            next = '-';
        } else if (chance(8)) {
            next = letter();
        }
        if (next == '-') {
            out.add_run(DEL, 1);
        } else {
            out.text += next;
            out.add_run(BLK, 1);
        }
    }
    if (chance(10)) insertion();
    return out;
}

// add_tree without its console report; the capture ends even if add_tree throws.
void add_quietly(familytree& tree, const std::string& seq, int index) {
    testing::internal::CaptureStdout();
    try {
        tree.add_tree(seq.c_str(), index);
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    testing::internal::GetCapturedStdout();
}

// Grows one random family of related sequences: each new one derived from a sequence already
// in the tree. Either merged with the script written while deriving it and then placed, or
// handed to add_tree, which aligns it itself. The whole tree is checked after every insertion.
// Returns the number of three-way columns met.
int grow_family(unsigned seed, int length, int count, bool through_aligner) {
    std::mt19937 rng(seed);
    familytree tree;
    std::map<int, std::string> inputs;
    std::string first;
    for (int i = 0; i < length; ++i) first += "ACGT"[rng() % 4];
    add_quietly(tree, first, 0);
    inputs[0] = first;
    int three_way = 0;
    for (int index = 1; index < count; ++index) {
        phylonode* source = tree.seq_nodes[rng() % index];
        tree.get_sequence(source, tree.frame.node_seq.get());
        DerivedSequence derived = derive(tree.frame.node_seq.get(), rng);
        if (through_aligner) {
            add_quietly(tree, derived.text, index);
        } else {
            FragmentChain chain;
            for (auto it = derived.script.rbegin(); it != derived.script.rend(); ++it)
                chain.insert(it->first, it->second);
            tree.reconstruct_seq(derived.text.c_str(), &chain);
            place_merged_sequence(tree, index);
            ++tree.nseq;
        }
        inputs[index] = derived.text;
        three_way += three_way_columns(tree, index);
        expect_tree_invariants(tree, inputs);
        if (testing::Test::HasFailure()) break;
    }
    return three_way;
}

}  // namespace

TEST(TreeInvariants, RandomFamiliesWithKnownScripts) {
    int three_way = 0;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        three_way += grow_family(seed, 60, 80, false);
    }
    EXPECT_GT(three_way, 0) << "the random families never met the three-way case";
}

TEST(TreeInvariants, RandomFamiliesThroughAligner) {
    int three_way = 0;
    for (unsigned seed : {5u, 6u}) {
        SCOPED_TRACE(seed);
        three_way += grow_family(seed, 400, 40, true);
    }
    EXPECT_GT(three_way, 0) << "the random families never met the three-way case";
}

// Empty sequences open or fill nothing, but still get their node and read back empty.
TEST(TreeInvariants, EmptySequences) {
    familytree tree;
    std::map<int, std::string> inputs;
    const char* texts[] = {"", "ACGTACGT", "", "ACGAACGT", ""};
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        add_quietly(tree, texts[index], index);
        inputs[index] = texts[index];
        expect_tree_invariants(tree, inputs);
    }
    EXPECT_EQ(tree.ncol, 8);
}
