#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tree/familytree.h"
#include "tree/placement.h"
#include "tree_invariants.h"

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

}  // namespace

// Random families of related sequences, merged with known scripts and placed one by one:
// after every insertion the whole tree is checked.
TEST(TreeInvariants, RandomFamilies) {
    int three_way = 0;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        familytree tree;
        std::map<int, std::string> inputs;
        std::string first;
        for (int i = 0; i < 60; ++i) first += "ACGT"[rng() % 4];
        testing::internal::CaptureStdout();
        tree.add_tree(first.c_str(), 0);
        testing::internal::GetCapturedStdout();
        inputs[0] = first;
        for (int index = 1; index < 80; ++index) {
            phylonode* source = tree.seq_nodes[rng() % index];
            tree.get_sequence(source, tree.node_seq);
            DerivedSequence derived = derive(tree.node_seq, rng);
            FragmentChain chain;
            for (auto it = derived.script.rbegin(); it != derived.script.rend(); ++it)
                chain.insert(it->first, it->second);
            tree.reconstruct_seq(derived.text.c_str(), &chain);
            place_merged_sequence(tree, index);
            ++tree.nseq;
            inputs[index] = derived.text;
            three_way += three_way_columns(tree, index);
            expect_tree_invariants(tree, inputs);
            if (HasFatalFailure() || HasNonfatalFailure()) return;
        }
    }
    EXPECT_GT(three_way, 0) << "the random families never met the three-way case";
}
