#pragma once

#include <cstdint>
#include <vector>

#include "optimize/fitch.h"
#include "optimize/parsimony_tree.h"

namespace keldo {

namespace parsimony {

// Local support of every inner branch: how much the columns back the split of the branch
// against the two other ways of joining the four subtrees around it (the NNI alternatives).
//
// Around the branch above inner node u the four subtrees are u's two children, u's sibling
// and the rest of the tree. Their Fitch sets give, per column, the exact number of changes
// each of the three joinings costs (the changes inside the subtrees are the same for all
// three). Each change counts with its column's weight. The columns are resampled, the same
// draws for every branch: each column is drawn a Poisson number of times whose mean is its
// reliability, the chance that a change there marks common descent rather than a parallel
// change, so a column that changes often elsewhere is cheap evidence and most often left
// out. The support is the share of resamples in which the tree's own joining costs least,
// a tie shared evenly among the tied joinings. With every reliability 1 this is the plain
// column bootstrap of the local joinings (as FastTree's local supports resample sites).
struct SupportSettings {
    int resamples = 1000;
    std::uint64_t seed = 1;
};

// One value per node of `tree`, from 0 to 1 for the branch above each inner node, -1 for
// leaves, the root leaf and the root leaf's child (whose split is trivial). `leaves` holds
// the leaves' states (inner rows are ignored; move it in when it is not needed after);
// `weights` gives a change's cost and `reliability` the mean draw per column of the matrix
// (columns past their ends: 1).
std::vector<double> branch_supports(const ParsimonyTree& tree, StateMatrix leaves, const std::vector<int>& weights,
                                    const std::vector<double>& reliability = {}, const SupportSettings& settings = {});

}  // namespace parsimony

}  // namespace keldo
