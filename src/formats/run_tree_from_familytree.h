#pragma once

#include <unordered_map>
#include <vector>

#include "formats/run_tree.h"

namespace keldo {

class familytree;
class phylonode;

// The one place that reads the tree being built: a snapshot of a finished, rooted tree with
// reference coordinates set. `samples` (by input index) name the sequences; inputs beyond it
// are named by their index. `supports`, when given, holds the support of the branch above
// some nodes (an optimised tree's).
RunTree snapshot_run(const familytree& tree, std::vector<RunSample> samples, int reference, int root,
                     const std::unordered_map<const phylonode*, double>* supports = nullptr);

}  // namespace keldo
