#include "optimize/fitch.h"

#include <algorithm>

namespace keldo {

namespace parsimony {

std::vector<StateSet> row_states(const std::string& row) {
    std::vector<StateSet> states(row.size());
    const std::size_t first = row.find_first_not_of('-');
    const std::size_t last = row.find_last_not_of('-');
    for (std::size_t c = 0; c < row.size(); ++c) {
        const bool outside = first == std::string::npos || c < first || c > last;
        states[c] = outside ? missing : state_of(row[c]);
    }
    return states;
}

StateMatrix leaf_matrix(const ParsimonyTree& tree, const RowDifferences& rows, const std::vector<int>& columns) {
    StateMatrix matrix;
    matrix.width = static_cast<int>(columns.size());
    matrix.cells.assign(static_cast<std::size_t>(tree.size()) * columns.size(), missing);
    std::vector<StateSet> root_states(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k)
        root_states[k] = RowDifferences::search_state(rows.root_row()[static_cast<std::size_t>(columns[k])]);
    std::vector<int> node_of(static_cast<std::size_t>(rows.sequences()), -1);
    for (int node = 0; node < tree.size(); ++node) {
        if (tree.seq_id[node] < 0) continue;
        node_of[static_cast<std::size_t>(tree.seq_id[node])] = node;
        std::copy(root_states.begin(), root_states.end(), matrix.of(node));
    }
    for (int k = 0; k < matrix.width; ++k)
        for (const RowDifferences::Letter& leaf : rows.column(columns[static_cast<std::size_t>(k)]))
            if (node_of[static_cast<std::size_t>(leaf.sequence)] >= 0)
                matrix.of(node_of[static_cast<std::size_t>(leaf.sequence)])[k] = RowDifferences::search_state(leaf.letter);
    return matrix;
}

StateMatrix leaf_matrix(const ParsimonyTree& tree, const std::vector<std::vector<StateSet>>& seq_states,
                        const std::vector<int>& columns) {
    StateMatrix matrix;
    matrix.width = static_cast<int>(columns.size());
    matrix.cells.assign(static_cast<std::size_t>(tree.size()) * columns.size(), missing);
    for (int node = 0; node < tree.size(); ++node) {
        if (tree.seq_id[node] < 0) continue;
        const std::vector<StateSet>& states = seq_states[tree.seq_id[node]];
        StateSet* out = matrix.of(node);
        for (int k = 0; k < matrix.width; ++k) out[k] = states[columns[k]];
    }
    return matrix;
}

long fitch_sets(const ParsimonyTree& tree, StateMatrix& matrix, const std::vector<int>& order) {
    long changes = 0;
    const int width = matrix.width;
    for (int node : order) {
        if (tree.is_leaf(node)) continue;
        const StateSet* a = matrix.of(tree.left[node]);
        const StateSet* b = matrix.of(tree.right[node]);
        StateSet* out = matrix.of(node);
        for (int k = 0; k < width; ++k) {
            const StateSet both = a[k] & b[k];
            changes += both == 0;
            out[k] = both != 0 ? both : static_cast<StateSet>(a[k] | b[k]);
        }
    }
    if (tree.size() > 0 && tree.left[0] >= 0) {
        const StateSet* root = matrix.of(0);
        const StateSet* below = matrix.of(tree.left[0]);
        for (int k = 0; k < width; ++k) changes += (root[k] & below[k]) == 0;
    }
    return changes;
}

void assign_states(const ParsimonyTree& tree, StateMatrix& matrix, const std::vector<int>& order) {
    const int width = matrix.width;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int node = *it;
        if (tree.is_leaf(node)) continue;
        const StateSet* up = matrix.of(tree.parent[node]);
        StateSet* own = matrix.of(node);
        for (int k = 0; k < width; ++k) {
            const StateSet shared = own[k] & up[k];
            own[k] = lowest_state(shared != 0 ? shared : own[k]);
        }
    }
}

long assignment_cost(const ParsimonyTree& tree, const StateMatrix& matrix) {
    long changes = 0;
    for (int node = 1; node < tree.size(); ++node) {
        if (tree.parent[node] < 0) continue;  // a node not in the tree
        const StateSet* own = matrix.of(node);
        const StateSet* up = matrix.of(tree.parent[node]);
        for (int k = 0; k < matrix.width; ++k) changes += (own[k] & up[k]) == 0;
    }
    return changes;
}

}  // namespace parsimony

}  // namespace keldo
