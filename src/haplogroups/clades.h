#pragma once

#include <optional>
#include <vector>

#include "haplogroups/phylotree.h"

namespace keldo {

// A tree of the run's samples, as much of it as naming clades needs: each node's parent (-1
// for the root) and, for a node that is a classified sample, its haplogroup. Nodes may come
// in any order; samples may sit on inner nodes.
struct SampleTree {
    std::vector<int> parent;
    std::vector<std::optional<HaplogroupId>> haplogroup;
};

// The name of a clade: the most specific haplogroup that holds every classified sample below
// the node (the node's own included), and how many samples that is. No haplogroup when no
// classified sample lies below.
struct CladeName {
    std::optional<HaplogroupId> haplogroup;
    int samples = 0;
};

// One name per node of the sample tree, by node index.
std::vector<CladeName> name_clades(const Phylotree& phylotree, const SampleTree& samples);

// A haplogroup whose samples (those called it or one of its sub-haplogroups) do not form one
// clade of the sample tree: they fall into `clades` separate clades (> 1) that hold only them.
// A sign of a placement error in the tree, or of a haplogroup PhyloTree defines loosely.
struct SplitHaplogroup {
    HaplogroupId haplogroup;
    int samples;
    int clades;
};

// Every haplogroup that some sample is called and whose samples are split, most clades first,
// then in PhyloTree order.
std::vector<SplitHaplogroup> find_split_haplogroups(const Phylotree& phylotree, const SampleTree& samples);

}  // namespace keldo
