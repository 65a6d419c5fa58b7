#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/run_tree.h"

namespace keldo {

class RunProfiles;

// Haplogroups of a run: every sample classified against the bundled PhyloTree, every inner
// node named by the most specific haplogroup that holds all samples below it.

// One sample's classification.
struct SampleHaplogroup {
    std::string haplogroup;                  // PhyloTree name, e.g. "H2a2a1"
    std::string top_level;                   // e.g. "H", "L3", "M"
    double score = 0;                        // weighted Kulczynski measure, 0..1
    std::vector<std::string> missing;        // expected mutations not found (PhyloTree notation)
    std::vector<std::string> private_found;  // found mutations the haplogroup does not expect
    std::vector<std::string> missing_ranges; // positions that are N or ambiguous, as ranges
};

struct RunHaplogroups {
    std::vector<std::optional<SampleHaplogroup>> by_input;  // per input index (none for unclassified)
    std::vector<std::string> node_label;   // per RunTree node: the sample's or the clade's haplogroup, "" if none
    std::vector<std::string> node_top;     // per RunTree node: its top-level haplogroup, "" if none
    std::vector<int> clade_samples;        // per RunTree node: classified samples below it (itself included)
    std::vector<std::string> split;        // haplogroups whose samples fall into several clades
    std::vector<std::string> summary;      // end-of-run lines: counts per top level, low scores, splits
};

// Classifies every sample of the run (reference and root included) from its profile. The
// summary counts the samples only. Throws KeldoError when the run's reference is not rCRS-long:
// PhyloTree's positions are rCRS positions.
RunHaplogroups classify_run(const RunTree& tree, RunProfiles& profiles);

}  // namespace keldo
