#pragma once

#include "formats/run_tree.h"

namespace keldo {

// The tree the exchange files and pictures show: an optimised tree with its weakly supported
// splits removed, so that they claim only what the data back.

// A copy of `tree` without the inner branches whose support is below `min_support`: the
// children of such a branch's node hang from the node above it and carry the branch's
// changes before their own (a column changed back drops out). Branches without a support
// value, samples and the root stay. Nodes are renumbered in pre-order.
RunTree collapse_weak_branches(const RunTree& tree, double min_support);

}  // namespace keldo
