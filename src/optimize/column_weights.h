#pragma once

#include <vector>

#include "optimize/fitch_join.h"
#include "optimize/fitch.h"
#include "optimize/parsimony_tree.h"

namespace keldo {

namespace parsimony {

// Successive weighting: one weight per column of `assigned` (a most parsimonious assignment
// on `tree`, as spr_search leaves it), from 1 for a column that changes far more often than
// its states require up to 1 + `scale` for one that changes no more often. A column whose
// changes keep recurring in the tree (a fast site) then weighs less than one whose change
// happened once, as in the lineage that defines a clade.
std::vector<int> homoplasy_weights(const ParsimonyTree& tree, const StateMatrix& assigned, int scale);

// Per column of `assigned` (as above): the changes its states require over the changes it
// has in the tree, from near 0 for a column that changes far more often than needed to 1
// for one that changes no more often (or not at all): the chance that a change shared by
// a clade at that column is one event rather than parallel ones.
std::vector<double> consistency_indices(const ParsimonyTree& tree, const StateMatrix& assigned);

}  // namespace parsimony

}  // namespace keldo
