#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "optimize/fitch.h"
#include "optimize/fitch_join.h"
#include "optimize/frame_changes.h"
#include "optimize/row_differences.h"
#include "support/random_parsimony_tree.h"

using namespace keldo;

using namespace parsimony;

namespace {

// A row rebuilt from the root's row and the differences.
std::string rebuilt_row(const RowDifferences& rows, int id) {
    std::string row = rows.root_row();
    for (int c = 0; c < rows.width(); ++c)
        for (const RowDifferences::Letter& leaf : rows.column(c))
            if (leaf.sequence == id) row[static_cast<std::size_t>(c)] = leaf.letter;
    return row;
}

// The changes per branch as a plain Fitch over whole rows, column by column: what
// frame_changes must give without reading the rows.
std::vector<std::vector<Change>> changes_over_whole_rows(const ParsimonyTree& tree, const std::vector<std::string>& rows) {
    std::vector<std::vector<Change>> changes(static_cast<std::size_t>(tree.size()));
    std::vector<std::vector<StateSet>> states;
    for (const std::string& row : rows) states.push_back(row_states(row));
    const std::vector<int> order = tree.postorder();
    const int root = tree.seq_id[0];
    for (std::size_t c = 0; c < rows.front().size(); ++c) {
        bool varies = false;
        for (const std::string& row : rows) varies |= row[c] != rows.front()[c];
        if (!varies) continue;
        std::vector<StateSet> sets(static_cast<std::size_t>(tree.size()));
        std::vector<char> letters(static_cast<std::size_t>(tree.size()));
        sets[0] = states[root][c];
        letters[0] = rows[root][c];
        for (int node : order)
            sets[node] = tree.is_leaf(node) ? states[tree.seq_id[node]][c] : join(sets[tree.left[node]], sets[tree.right[node]]);
        const bool no_state = (sets[tree.left[0]] & sets[0]) == missing;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const int node = *it;
            if (tree.is_leaf(node)) {
                letters[node] = rows[tree.seq_id[node]][c];
            } else if (no_state) {
                letters[node] = letters[0];
            } else {
                const StateSet shared = sets[node] & sets[tree.parent[node]];
                sets[node] = lowest_state(shared != 0 ? shared : sets[node]);
                letters[node] = letter_of(sets[node]);
            }
            const char above = letters[tree.parent[node]];
            if (letters[node] != above) changes[node].push_back({static_cast<int>(c), above, letters[node]});
        }
    }
    return changes;
}

// Rows evolved down the tree from the root's (so that clades share changes), with
// substitutions, N, ambiguity codes, lower case and gaps; some rows partial (gaps before
// their first or after their last letter). The root's own row holds each kind of letter too.
std::vector<std::string> evolved_rows(const ParsimonyTree& tree, int width, std::mt19937& random) {
    const std::string letters = "ACGT-NaR";
    std::uniform_int_distribution<int> letter(0, static_cast<int>(letters.size()) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<std::string> at_node(static_cast<std::size_t>(tree.size()));
    std::string& root = at_node[0];
    for (int c = 0; c < width; ++c) root.push_back(percent(random) < 70 ? letters[letter(random) % 4] : letters[letter(random)]);
    const std::vector<int> order = tree.postorder();
    std::vector<std::string> rows(static_cast<std::size_t>(std::count_if(tree.seq_id.begin(), tree.seq_id.end(), [](int id) { return id >= 0; })));
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        std::string row = at_node[tree.parent[*it]];
        for (char& cell : row)
            if (percent(random) < 8) cell = letters[letter(random)];
        at_node[*it] = row;
        if (!tree.is_leaf(*it)) continue;
        if (percent(random) < 30) std::fill_n(row.begin(), percent(random) % 6, '-');
        if (percent(random) < 30) std::fill_n(row.rbegin(), percent(random) % 6, '-');
        rows[tree.seq_id[*it]] = row;
    }
    rows[tree.seq_id[0]] = root;
    return rows;
}

void expect_same_changes(const std::vector<std::vector<Change>>& got, const std::vector<std::vector<Change>>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t node = 0; node < got.size(); ++node) {
        ASSERT_EQ(got[node].size(), expected[node].size()) << "node " << node;
        for (std::size_t i = 0; i < got[node].size(); ++i) {
            SCOPED_TRACE(testing::Message() << "node " << node << ", change " << i);
            EXPECT_EQ(got[node][i].column, expected[node][i].column);
            EXPECT_EQ(got[node][i].from, expected[node][i].from);
            EXPECT_EQ(got[node][i].to, expected[node][i].to);
        }
    }
}

}  // namespace

// The rows come back letter for letter, and their states are those of row_states: gaps before
// the first and after the last letter missing, inner gaps a state (or missing when only
// substitutions count), N and ambiguity codes missing, lower case as upper case.
TEST(RowDifferences, KeepRowsAndTheirStates) {
    const std::vector<std::string> rows = {"--ACg-TN--", "ACGTACGTAC", "----------", "R-a--YT--C"};
    const RowDifferences differences(rows, 1);
    ASSERT_EQ(differences.sequences(), 4);
    EXPECT_EQ(differences.partial_rows(), (std::vector<int>{0, 2}));
    for (int id = 0; id < 4; ++id) {
        const std::string row = rebuilt_row(differences, id);
        EXPECT_EQ(row, rows[id]);
        const std::vector<StateSet> expected = row_states(rows[id]);
        for (int c = 0; c < 10; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << id << ", column " << c);
            EXPECT_EQ(differences.frame_state(id, row[c], c), expected[c]);
            EXPECT_EQ(RowDifferences::search_state(row[c]), expected[c] == gap_state ? missing : expected[c]);
        }
    }
}

// Only the nodes near the leaves that differ from the root are visited; the changes must be
// those of a Fitch over every node and whole rows, also in columns whose root letter is N, an
// ambiguity code, lower case or a gap, and where partial rows hold gaps as missing data.
TEST(FrameChanges, SameAsFitchOverWholeRows) {
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const int leaves = seed % 2 == 0 ? 40 : 7;
        AlignedTree aligned;
        aligned.tree = random_parsimony_tree(leaves, random);
        const std::vector<std::string> rows = evolved_rows(aligned.tree, 60, random);
        aligned.rows = RowDifferences(rows, 0);
        expect_same_changes(frame_changes(aligned), changes_over_whole_rows(aligned.tree, rows));
    }
}
