#include "optimize/frame_changes.h"

#include <algorithm>
#include <string>

namespace keldo {

namespace parsimony {

namespace {

// Columns are handled this many at a time: node by node, each row is read in short runs
// rather than a letter per row and column, which at 10,000 genomes made this pass a sixth of
// the optimisation's time.
constexpr int block_width = 64;

// The next columns from `from` on where some row differs from the first row, at most
// block_width of them; `from` moves past the last column examined.
std::vector<int> variable_columns(const std::vector<std::string>& rows, int& from, int width) {
    std::vector<int> columns;
    int end = from;
    while (static_cast<int>(columns.size()) < block_width && end < width) {
        const int stop = std::min(width, end + block_width - static_cast<int>(columns.size()));
        std::vector<char> varies(static_cast<std::size_t>(stop - end), 0);
        const std::string& front = rows.front();
        for (const std::string& row : rows)
            for (int c = end; c < stop; ++c) varies[c - end] |= row[c] != front[c];
        for (int c = end; c < stop; ++c)
            if (varies[c - end]) columns.push_back(c);
        end = stop;
    }
    from = end;
    return columns;
}

}  // namespace

std::vector<std::vector<Change>> frame_changes(const AlignedTree& aligned,
                                               const RowStates& seq_states) {
    const ParsimonyTree& tree = aligned.tree;
    std::vector<std::vector<Change>> changes(tree.size());
    if (aligned.rows.empty() || tree.left[0] < 0) return changes;
    const std::vector<int> order = tree.postorder();
    const int width = static_cast<int>(aligned.rows.front().size());
    const int root_id = tree.seq_id[0];
    // Per node, the sets and letters of the block's columns.
    std::vector<StateSet> sets(static_cast<std::size_t>(tree.size()) * block_width);
    std::vector<char> letters(sets.size());
    auto at = [](int node, int j) { return static_cast<std::size_t>(node) * block_width + static_cast<std::size_t>(j); };

    for (int from = 0; from < width;) {
        const std::vector<int> columns = variable_columns(aligned.rows, from, width);
        const int count = static_cast<int>(columns.size());
        for (int j = 0; j < count; ++j) {
            sets[at(0, j)] = seq_states.at(root_id, columns[j]);
            letters[at(0, j)] = aligned.rows[root_id][columns[j]];
        }
        for (int node : order) {
            if (tree.is_leaf(node)) {
                for (int j = 0; j < count; ++j) sets[at(node, j)] = seq_states.at(tree.seq_id[node], columns[j]);
                continue;
            }
            for (int j = 0; j < count; ++j) {
                const StateSet a = sets[at(tree.left[node], j)];
                const StateSet b = sets[at(tree.right[node], j)];
                sets[at(node, j)] = (a & b) != 0 ? a & b : a | b;
            }
        }
        // In a column no sequence holds a state in, inner nodes take the root's letter.
        std::vector<char> no_state(static_cast<std::size_t>(count));
        for (int j = 0; j < count; ++j) no_state[j] = (sets[at(tree.left[0], j)] & sets[at(0, j)]) == missing;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const int node = *it;
            const int up = tree.parent[node];
            const std::string* row = tree.is_leaf(node) ? &aligned.rows[tree.seq_id[node]] : nullptr;
            for (int j = 0; j < count; ++j) {
                char& letter = letters[at(node, j)];
                if (row != nullptr) {
                    letter = (*row)[columns[j]];
                } else if (no_state[j]) {
                    letter = letters[at(0, j)];
                } else {
                    StateSet& set = sets[at(node, j)];
                    const StateSet shared = set & sets[at(up, j)];
                    set = lowest_state(shared != 0 ? shared : set);
                    letter = letter_of(set);
                }
                const char above = letters[at(up, j)];
                if (letter != above) changes[node].push_back({columns[j], above, letter});
            }
        }
    }
    return changes;
}

}  // namespace parsimony

}  // namespace keldo
