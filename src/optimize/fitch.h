#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "optimize/parsimony_tree.h"
#include "optimize/row_differences.h"
#include "optimize/state_code.h"

namespace keldo {

// Fitch parsimony over a chosen set of alignment columns.
namespace parsimony {

// The states of one aligned row over the whole frame; the gaps before its first letter and
// after its last one (a partial genome) are missing data.
std::vector<StateSet> row_states(const std::string& row);

// One state set per node and column, node by node.
struct StateMatrix {
    int width = 0;
    std::vector<StateSet> cells;

    StateSet* of(int node) { return cells.data() + static_cast<std::size_t>(node) * width; }
    const StateSet* of(int node) const { return cells.data() + static_cast<std::size_t>(node) * width; }
};

// A matrix over `columns` (frame columns) with the leaves' and the root leaf's states filled
// in from `seq_states` (indexed by sequence id) and the inner nodes' rows missing.
StateMatrix leaf_matrix(const ParsimonyTree& tree, const std::vector<std::vector<StateSet>>& seq_states,
                        const std::vector<int>& columns);
// The same from the rows, as the search counts them (substitutions only: gaps missing).
StateMatrix leaf_matrix(const ParsimonyTree& tree, const RowDifferences& rows, const std::vector<int>& columns);

// Down pass: every inner node's row becomes its Fitch set; returns the number of changes
// over all columns (the root leaf's branch included). `order` is tree.postorder().
long fitch_sets(const ParsimonyTree& tree, StateMatrix& matrix, const std::vector<int>& order);

// Up pass after fitch_sets: every inner node takes its parent's state where its set holds
// it, else the lowest state of its set. The result is a most parsimonious assignment with
// one state per inner node and column.
void assign_states(const ParsimonyTree& tree, StateMatrix& matrix, const std::vector<int>& order);

// The changes of a given assignment: branches whose two ends share no state.
long assignment_cost(const ParsimonyTree& tree, const StateMatrix& matrix);

}  // namespace parsimony

}  // namespace keldo
