#pragma once

#include <vector>

#include "optimize/fitch_join.h"
#include "optimize/fitch.h"
#include "optimize/parsimony_tree.h"

namespace parsimony {

// Successive weighting: one weight per column of `assigned` (a most parsimonious assignment
// on `tree`, as spr_search leaves it), from 1 for a column that changes far more often than
// its states require up to 1 + `scale` for one that changes no more often. A column whose
// changes keep recurring in the tree (a fast site) then weighs less than one whose change
// happened once, as in the lineage that defines a clade.
std::vector<int> homoplasy_weights(const ParsimonyTree& tree, const StateMatrix& assigned, int scale);

}  // namespace parsimony
