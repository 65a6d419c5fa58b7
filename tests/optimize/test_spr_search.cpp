#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "optimize/fitch.h"
#include "optimize/parsimony_tree.h"
#include "optimize/row_differences.h"
#include "optimize/spr_search.h"
#include "support/random_parsimony_tree.h"

using namespace keldo;

using namespace parsimony;

namespace {

// A plain Fitch count, one column at a time, written apart from the search's own code. The
// search counts substitutions only: a gap is missing data, as N is.
std::set<char> letters_of(char letter) {
    return letter == 'N' || letter == '-' ? std::set<char>{'A', 'C', 'G', 'T'} : std::set<char>{letter};
}

int reference_fitch(const ParsimonyTree& tree, const std::vector<std::string>& rows, int node, int column,
                    std::set<char>& out) {
    if (tree.left[node] < 0) {
        out = letters_of(rows[tree.seq_id[node]][column]);
        return 0;
    }
    std::set<char> a, b, both;
    int cost = reference_fitch(tree, rows, tree.left[node], column, a) + reference_fitch(tree, rows, tree.right[node], column, b);
    for (char x : a)
        if (b.count(x)) both.insert(x);
    if (both.empty()) {
        out = a;
        out.insert(b.begin(), b.end());
        return cost + 1;
    }
    out = both;
    return cost;
}

// Each column's changes count `weights[column]` times (once where weights is empty).
long reference_score(const ParsimonyTree& tree, const std::vector<std::string>& rows,
                     const std::vector<int>& weights = {}) {
    long total = 0;
    for (std::size_t c = 0; c < rows[0].size(); ++c) {
        std::set<char> below;
        long changes = reference_fitch(tree, rows, tree.left[0], static_cast<int>(c), below);
        const std::set<char> root = letters_of(rows[tree.seq_id[0]][c]);
        bool shared = false;
        for (char x : root) shared = shared || below.count(x) > 0;
        changes += !shared;
        total += changes * (weights.empty() ? 1 : weights[c]);
    }
    return total;
}

StateMatrix matrix_for(const ParsimonyTree& tree, const std::vector<std::string>& rows) {
    std::vector<std::vector<StateSet>> states;
    for (const std::string& row : rows) {
        std::vector<StateSet> s;
        for (char letter : row) s.push_back(RowDifferences::search_state(letter));
        states.push_back(s);
    }
    std::vector<int> columns(rows[0].size());
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c] = static_cast<int>(c);
    return leaf_matrix(tree, states, columns);
}

// Every sequence once, links both ways, two children on every inner node.
void expect_well_formed(const ParsimonyTree& tree, int sequences) {
    std::vector<int> seen(sequences, 0);
    ++seen[tree.seq_id[0]];
    for (int node : tree.postorder()) {
        if (tree.is_leaf(node)) {
            ++seen[tree.seq_id[node]];
        } else {
            ASSERT_GE(tree.right[node], 0);
            EXPECT_EQ(tree.parent[tree.left[node]], node);
            EXPECT_EQ(tree.parent[tree.right[node]], node);
        }
    }
    for (int count : seen) EXPECT_EQ(count, 1);
}

}  // namespace

// Leaf 5 shares the columns 0-3 with leaf 2 but hangs beside the clade of 3 and 4: it must
// end up as 2's sibling, and the score must fall by the changes it no longer repeats.
TEST(SprSearch, MisplacedLeafMovesBesideItsRelative) {
    const std::vector<std::string> rows = {
        "AAAAAAA",  // 0: root
        "CCCAAAA",  // 1
        "CCCTAAA",  // 2
        "AAAAGGG",  // 3
        "AAAAGGG",  // 4
        "CCCTAAA",  // 5
    };
    ParsimonyTree tree;
    tree.add_leaf(0);
    const int one = tree.add_leaf(1), two = tree.add_leaf(2), three = tree.add_leaf(3), four = tree.add_leaf(4),
              five = tree.add_leaf(5);
    const int top = tree.add_inner(tree.add_inner(one, two), tree.add_inner(tree.add_inner(three, four), five));
    tree.left[0] = top;
    tree.parent[top] = 0;
    const long before = reference_score(tree, rows);

    StateMatrix matrix = matrix_for(tree, rows);
    const SearchResult result = spr_search(tree, matrix, 60);

    EXPECT_EQ(tree.sibling(five), two);
    EXPECT_GE(result.moves, 1);
    EXPECT_EQ(before, 11);
    EXPECT_EQ(reference_score(tree, rows), 7);
    EXPECT_EQ(assignment_cost(tree, matrix), 7);
    expect_well_formed(tree, 6);
}

// On random trees and rows (with missing cells), the score the search reports after every
// move is the plain Fitch count of the tree at that moment (each column's changes times its
// weight, when weights are given), and it only falls; the final assignment costs exactly
// that much.
TEST(SprSearch, ScoreMatchesPlainFitchAndNeverRises) {
    std::mt19937 random(17);
    const char letters[] = "ACGT-N";
    for (bool weighted : {false, true}) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(testing::Message() << (weighted ? "weighted " : "") << trial);
            const int n = 6 + trial;
            std::vector<std::string> rows(n, std::string(12, 'A'));
            for (std::string& row : rows)
                for (char& cell : row)
                    if (random() % 3 == 0) cell = letters[random() % 6];
            std::vector<int> weights;
            if (weighted)
                for (int c = 0; c < 12; ++c) weights.push_back(1 + static_cast<int>(random() % 7));
            ParsimonyTree tree = random_parsimony_tree(n, random);
            StateMatrix matrix = matrix_for(tree, rows);
            long last = reference_score(tree, rows, weights);
            const long start = last;
            const SearchResult result = spr_search(
                tree, matrix, 60,
                [&](long score) {
                    EXPECT_EQ(score, reference_score(tree, rows, weights));
                    EXPECT_LT(score, last);
                    last = score;
                },
                weights);
            EXPECT_EQ(reference_score(tree, rows, weights), last);
            if (!weighted) {
                EXPECT_EQ(assignment_cost(tree, matrix), last);
            }
            EXPECT_EQ(result.moves > 0, last < start);
            expect_well_formed(tree, n);
        }
    }
}

// Leaf 5 shares column 0 with the clade of 1 and 2, and columns 1 and 2 with the clade of 3
// and 4. Counted plainly it belongs beside 3 and 4 (one change against two); once column 0
// weighs three changes, beside 1 and 2.
TEST(SprSearch, WeightsDecideBetweenRivalPlaces) {
    const std::vector<std::string> rows = {
        "AAAAAA",  // 0: root
        "CAACCA",  // 1
        "CAACCA",  // 2
        "AGGAAT",  // 3
        "AGGAAT",  // 4
        "CGGAAA",  // 5
    };
    for (const auto& [weights, expected_relative] :
         std::vector<std::pair<std::vector<int>, int>>{{{}, 3}, {{3, 1, 1, 1, 1, 1}, 1}}) {
        SCOPED_TRACE(weights.empty() ? "plain" : "weighted");
        ParsimonyTree tree;
        tree.add_leaf(0);
        const int leaves[] = {tree.add_leaf(1), tree.add_leaf(2), tree.add_leaf(3), tree.add_leaf(4), tree.add_leaf(5)};
        // 5 starts on the root branch, beside everything else.
        const int top = tree.add_inner(
            tree.add_inner(tree.add_inner(leaves[0], leaves[1]), tree.add_inner(leaves[2], leaves[3])), leaves[4]);
        tree.left[0] = top;
        tree.parent[top] = 0;
        StateMatrix matrix = matrix_for(tree, rows);
        spr_search(tree, matrix, 60, {}, weights);
        // 5's nearest relatives: the sequences below its sibling, all from one clade.
        std::set<int> relatives;
        std::vector<int> pending{tree.sibling(leaves[4])};
        while (!pending.empty()) {
            const int node = pending.back();
            pending.pop_back();
            if (tree.is_leaf(node)) relatives.insert(tree.seq_id[node]);
            else pending.insert(pending.end(), {tree.left[node], tree.right[node]});
        }
        EXPECT_TRUE(relatives.count(expected_relative) == 1 && relatives.size() <= 2) << relatives.size();
        expect_well_formed(tree, 6);
    }
}

// A search without time stops before its first move and leaves the tree as it was.
TEST(SprSearch, ZeroSecondsMakesNoMove) {
    std::mt19937 random(3);
    const std::vector<std::string> rows = {"AAAA", "CCAA", "AACC", "CCAA", "AACC"};
    ParsimonyTree tree = random_parsimony_tree(5, random);
    const std::vector<int> parents = tree.parent;
    StateMatrix matrix = matrix_for(tree, rows);
    const SearchResult result = spr_search(tree, matrix, 0);
    EXPECT_TRUE(result.out_of_time);
    EXPECT_EQ(result.moves, 0);
    EXPECT_EQ(tree.parent, parents);
}
