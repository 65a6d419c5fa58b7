#pragma once

#include <vector>

#include "optimize/fitch.h"

namespace keldo {

namespace parsimony {

// The frame columns that can change the parsimony of a topology (at least two states each
// held by at least two sequences), and the changes every topology pays on the other
// variable columns (one per state beyond the first).
struct ColumnChoice {
    std::vector<int> informative;
    long constant_changes = 0;
};

// Counts the states of every row as the search does (substitutions only: gaps missing).
ColumnChoice choose_columns(const RowDifferences& rows);

}  // namespace parsimony

}  // namespace keldo
