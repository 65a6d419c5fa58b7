#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formats/run_haplogroups.h"
#include "haplogroups/clades.h"
#include "haplogroups/phylotree.h"

// The bridge between a run's profiles and the haplogroup classifier, in plain types, so that
// the exports' profile type and the classifier's stay apart.

// One sequence's differences from rCRS in PhyloTree notation and its missing positions.
struct SampleMutations {
    std::string name;                            // for error messages
    std::vector<std::string> tokens;             // "263G", "315.1C", "8281-8289d"
    std::vector<std::pair<int, int>> missing;    // first..last, both included
};

struct HaplogroupCalls {
    std::vector<SampleHaplogroup> calls;  // in the order of the samples given
    std::vector<HaplogroupId> ids;        // the same haplogroups as ids of the tree
};

// Classifies every sample against `tree`. Throws KeldoError naming the sample for a token that
// is not PhyloTree notation or lies outside rCRS.
HaplogroupCalls call_haplogroups(const Phylotree& tree, const std::vector<SampleMutations>& samples);

// The end-of-run summary lines for the given samples (names and calls in parallel).
std::vector<std::string> haplogroup_summary_lines(const Phylotree& tree, const std::vector<std::string>& names,
                                                  const HaplogroupCalls& calls, const std::vector<SplitHaplogroup>& splits);
