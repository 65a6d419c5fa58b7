#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "formats/run_tree.h"

namespace keldo {

class RunProfiles;
struct RunHaplogroups;

// Which samples of a run need a look, from their profiles, their ambiguity codes and
// PhyloTree, with the existing classifier.

struct SampleQuality {
    int input = -1;
    std::string haplogroup;       // the sample's call
    int ambiguous = 0;            // positions holding a two-base ambiguity code
    // Possible mixture: the ambiguity codes split into a major and a minor profile whose calls
    // are unrelated in PhyloTree (neither holds the other); both calls, else "".
    std::string major;
    std::string minor;
    bool mixture = false;
    // Possible artificial recombinant: a stretch of the genome alone calls a haplogroup of
    // another top level, unrelated to the sample's call; that stretch and its call.
    std::string foreign_region;   // "8285-16569", "" when none
    std::string foreign_call;
    bool recombinant = false;
    // Possible phantom mutations or poor quality: more private changes than the run's
    // samples of the same top-level haplogroup carry (above `private_limit`).
    int private_changes = 0;
    int private_limit = 0;
    bool many_private = false;
    // Partial: less than 90% of rCRS covered.
    int covered = 0;
    bool partial = false;
    // What the run's alignment found a poorly anchored sample to be: "reversed" (given on the
    // other strand), "rotated" (starting elsewhere) or "unrelated"; "" when it anchored well.
    std::string alignment;
    // A note, not a flag: the private changes that fall at positions known for sequencing or
    // reference artefacts (see artefact_prone_change), in PhyloTree keys.
    std::vector<std::string> artefact_changes;

    bool flagged() const { return mixture || recombinant || many_private || partial || !alignment.empty(); }
};

// Whether a change (a PhyloTree key such as "16085T", "310.1C", "16189d") is one whose call is
// often an artefact: any change at the phantom-mutation hotspots of Sanger sequencing or at
// rCRS's placeholder 3107, an insertion or deletion in one of the five length-heteroplasmy
// tracts of the control region. An insertion counts inside a tract or right before it.
bool artefact_prone_change(std::string_view key);

struct RunQuality {
    std::vector<SampleQuality> samples;  // the run's samples (not its reference or root), in input order
    std::vector<std::string> summary;    // end-of-run lines
};

// `alignment_flags`: by input index, what the run's alignment found (may be shorter or empty).
RunQuality check_samples(const RunTree& tree, RunProfiles& profiles, const RunHaplogroups& haplogroups,
                         const std::vector<std::string>& alignment_flags = {});

// KELDO_quality.tsv: one row per sample.
void write_quality_tsv(const RunTree& tree, const RunQuality& quality, std::ostream& out);

}  // namespace keldo
