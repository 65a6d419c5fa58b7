#include "optimize/frame_changes.h"

#include <string>

namespace keldo {

namespace parsimony {

namespace {

bool column_is_constant(const std::vector<std::string>& rows, int column) {
    for (const std::string& row : rows)
        if (row[column] != rows.front()[column]) return false;
    return true;
}

}  // namespace

std::vector<std::vector<Change>> frame_changes(const AlignedTree& aligned,
                                               const RowStates& seq_states) {
    const ParsimonyTree& tree = aligned.tree;
    std::vector<std::vector<Change>> changes(tree.size());
    if (aligned.rows.empty() || tree.left[0] < 0) return changes;
    const std::vector<int> order = tree.postorder();
    std::vector<StateSet> sets(tree.size());
    std::vector<char> letters(tree.size());
    const int width = static_cast<int>(aligned.rows.front().size());
    const int root_id = tree.seq_id[0];

    for (int c = 0; c < width; ++c) {
        if (column_is_constant(aligned.rows, c)) continue;
        sets[0] = seq_states.at(root_id, c);
        letters[0] = aligned.rows[root_id][c];
        for (int node : order) {
            if (tree.is_leaf(node)) {
                sets[node] = seq_states.at(tree.seq_id[node], c);
                continue;
            }
            const StateSet a = sets[tree.left[node]];
            const StateSet b = sets[tree.right[node]];
            sets[node] = (a & b) != 0 ? a & b : a | b;
        }
        const bool no_state = (sets[tree.left[0]] & sets[0]) == missing;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const int node = *it;
            const int up = tree.parent[node];
            if (tree.is_leaf(node)) {
                letters[node] = aligned.rows[tree.seq_id[node]][c];
            } else if (no_state) {
                letters[node] = letters[0];
            } else {
                const StateSet shared = sets[node] & sets[up];
                sets[node] = lowest_state(shared != 0 ? shared : sets[node]);
                letters[node] = letter_of(sets[node]);
            }
            if (letters[node] != letters[up]) changes[node].push_back({c, letters[up], letters[node]});
        }
    }
    return changes;
}

}  // namespace parsimony

}  // namespace keldo
