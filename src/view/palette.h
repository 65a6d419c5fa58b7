#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/view_model.h"

namespace keldo {

// The fixed colours of the top-level haplogroups (the leading capitals of a PhyloTree name,
// L0 ... L6 for the African lineages). Every group has its own colour, so any set of groups
// present is told apart; the groups most often met together (the L lineages, M and N with
// their Asian and American branches, the West Eurasian H, U, K, J, T) take the colours of
// Paul Tol's and Okabe & Ito's colour-blind-safe sets. Names that join several groups
// (L1'2'3'4'5'6) and names outside the table are not coloured.
struct GroupColour {
    std::string group;
    std::string colour;  // "#rrggbb"
};

// The table itself, in phylogenetic order (PhyloTree 17's pre-order from mt-MRCA).
const std::vector<GroupColour>& haplogroup_palette();

// The colour of one top-level group; "" when the group is not in the table.
std::string_view colour_of_group(std::string_view group);

// The coloured top-level groups that nodes of the model carry, in phylogenetic order; the
// SVG figure and the HTML page (through its JSON) both use it, so the pictures agree.
std::vector<GroupColour> colours_by_group(const TreeView& view);

}  // namespace keldo
