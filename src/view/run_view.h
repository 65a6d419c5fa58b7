#pragma once

#include "formats/clade_ages.h"
#include "formats/run_haplogroups.h"
#include "formats/run_tree.h"
#include "view/view_model.h"

namespace keldo {

class RunProfiles;

// The picture's input from a finished run. Samples carry their names; every branch lists its
// changes in PhyloTree notation ("263G", "8281-8289d", "315.1C"). A sequence that sits at an
// inner position of the tree becomes a leaf of length 0 below it, and an inner node whose
// branch carries nothing is merged into its parent (a clade of identical branches shows as
// one fan) unless it starts a clade of its own haplogroup.
//
// With `haplogroups` (may be null: no colours, no labels) every node takes its top-level
// haplogroup as colour, the topmost node of each named clade shows the clade's label, and a
// sample's details hold its haplogroup, score and private mutations. Missing ranges come
// from the sample's profile either way. With `ages` (may be null) every dated clade's node
// carries its age.
TreeView view_from_run(const RunTree& tree, RunProfiles& profiles, const RunHaplogroups* haplogroups,
                       const CladeAges* ages = nullptr);

}  // namespace keldo
