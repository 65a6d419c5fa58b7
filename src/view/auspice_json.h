#pragma once

#include <ostream>
#include <string>

#include "view/view_model.h"

namespace keldo {

// The tree as an Auspice v2 dataset (Nextstrain's viewer reads it with `auspice view`):
// nodes named by their sample names (inner nodes "node<index>"), each branch's changes in
// PhyloTree notation under branch_attrs.mutations.nuc, node_attrs.div the mutation events
// from the root, the haplogroup and the top-level haplogroup (coloured as in the HTML page),
// and the branch support and the clade ages (with their 95% interval as confidence) where the
// model has them, as colourings. `genome_length` is the
// reference's length, the extent of genome_annotations.nuc. Pure ASCII; nested objects
// are written without recursion, so any depth of tree is fine.
void write_auspice_json(const TreeView& view, int genome_length, std::ostream& out);

// The same into a file; throws KeldoError naming the file when it cannot be written.
void write_auspice_json(const TreeView& view, int genome_length, const std::string& path);

}  // namespace keldo
