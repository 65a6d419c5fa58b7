#include "optimize/fitch.h"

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

RowStates::RowStates(const std::vector<std::string>& rows, bool gaps_missing)
    : rows_(rows), first_(rows.size()), last_(rows.size()), gaps_missing_(gaps_missing) {
    for (std::size_t id = 0; id < rows.size(); ++id) {
        const std::size_t first = rows[id].find_first_not_of('-');
        // A row of gaps only: an empty span, every column missing.
        first_[id] = first == std::string::npos ? 1 : static_cast<int>(first);
        last_[id] = first == std::string::npos ? 0 : static_cast<int>(rows[id].find_last_not_of('-'));
    }
}

StateMatrix leaf_matrix(const ParsimonyTree& tree, const RowStates& seq_states, const std::vector<int>& columns) {
    StateMatrix matrix;
    matrix.width = static_cast<int>(columns.size());
    matrix.cells.assign(static_cast<std::size_t>(tree.size()) * columns.size(), missing);
    for (int node = 0; node < tree.size(); ++node) {
        if (tree.seq_id[node] < 0) continue;
        StateSet* out = matrix.of(node);
        for (int k = 0; k < matrix.width; ++k) out[k] = seq_states.at(tree.seq_id[node], columns[k]);
    }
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
