#pragma once

#include <string>
#include <vector>

#include "formats/run_haplogroups.h"
#include "haplogroups/clades.h"
#include "haplogroups/phylotree.h"
#include "variants/profile_tree.h"

namespace keldo {

// The bridge between a run's profiles and the haplogroup classifier: the classifier reads each
// sequence's differences and missing ranges as they are, never their text.

struct HaplogroupCalls {
    std::vector<SampleHaplogroup> calls;  // in the order of the samples given
    std::vector<HaplogroupId> ids;        // the same haplogroups as ids of the tree
};

// Classifies the given nodes against `tree` from their differences from rCRS, one at a time.
HaplogroupCalls call_haplogroups(const Phylotree& tree, const ProfileTree& profiles, const std::vector<int>& nodes);

// The end-of-run summary lines for the given samples (names, haplogroups and scores in parallel).
std::vector<std::string> haplogroup_summary_lines(const Phylotree& tree, const std::vector<std::string>& names,
                                                  const std::vector<HaplogroupId>& ids, const std::vector<double>& scores,
                                                  const std::vector<SplitHaplogroup>& splits);

}  // namespace keldo
