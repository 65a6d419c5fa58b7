#include "optimize/column_weights.h"

#include <bit>
#include <cmath>

namespace keldo {

namespace parsimony {

namespace {

// Per column: the states the leaves hold, as one set.
std::vector<StateSet> leaf_states(const ParsimonyTree& tree, const StateMatrix& matrix) {
    std::vector<StateSet> seen(static_cast<std::size_t>(matrix.width), 0);
    for (int node = 0; node < tree.size(); ++node) {
        if (!tree.is_leaf(node) || (node != 0 && tree.parent[node] < 0)) continue;
        const StateSet* row = matrix.of(node);
        for (int k = 0; k < matrix.width; ++k)
            if (row[k] != missing) seen[k] |= row[k];
    }
    return seen;
}

// Per column: the changes of the assignment over the whole tree.
std::vector<long> changes_per_column(const ParsimonyTree& tree, const StateMatrix& assigned) {
    std::vector<long> changes(static_cast<std::size_t>(assigned.width), 0);
    for (int node = 1; node < tree.size(); ++node) {
        if (tree.parent[node] < 0) continue;
        const StateSet* own = assigned.of(node);
        const StateSet* up = assigned.of(tree.parent[node]);
        for (int k = 0; k < assigned.width; ++k) changes[k] += disjoint(own[k], up[k]);
    }
    return changes;
}

}  // namespace

std::vector<double> consistency_indices(const ParsimonyTree& tree, const StateMatrix& assigned) {
    const std::vector<long> changes = changes_per_column(tree, assigned);
    const std::vector<StateSet> states = leaf_states(tree, assigned);
    std::vector<double> indices(changes.size(), 1.0);
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const long needed = std::popcount(states[k]) - 1;
        if (needed > 0 && changes[k] > needed) indices[k] = static_cast<double>(needed) / static_cast<double>(changes[k]);
    }
    return indices;
}

std::vector<int> homoplasy_weights(const ParsimonyTree& tree, const StateMatrix& assigned, int scale) {
    const std::vector<long> changes = changes_per_column(tree, assigned);
    const std::vector<StateSet> states = leaf_states(tree, assigned);
    std::vector<int> weights(changes.size(), 1);
    for (std::size_t k = 0; k < weights.size(); ++k) {
        const long needed = std::popcount(states[k]) - 1;
        if (needed <= 0 || changes[k] <= 0) continue;
        // Rounded: scale * needed / changes.
        weights[k] = 1 + static_cast<int>(std::lround(static_cast<double>(scale) * needed / changes[k]));
    }
    return weights;
}

}  // namespace parsimony

}  // namespace keldo
