#pragma once

#include <vector>

#include "formats/run_tree.h"

class familytree;

// The one place that reads the tree being built: a snapshot of a finished, rooted tree with
// reference coordinates set. `samples` (by input index) name the sequences; inputs beyond it
// are named by their index.
RunTree snapshot_run(const familytree& tree, std::vector<RunSample> samples, int reference, int root);
