#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "variants/profile.h"

namespace keldo {

// Mutations relative to rCRS in PhyloTree notation, broken into per-position keys so that the
// same change compares equal however a profile groups it:
//   263G        substitution                 -> 263G
//   249d        deletion of one position     -> 249d
//   8281-8289d  deletion of a run            -> 8281d 8282d ... 8289d
//   315.1C      insertion after 315          -> 315.1C
//   315.1CC     two letters inserted         -> 315.1C 315.2C
//   573.XC      insertion of unknown length  -> 573.1C (its first letter)
// A key names one position (the insertion's anchor for an insertion) and one change.

constexpr int rcrs_length = 16569;

// The keys of one token. Throws KeldoError naming `context` and the token when the token is
// not PhyloTree notation or names a position outside rCRS.
std::vector<std::string> mutation_keys(std::string_view token, std::string_view context);

// The keys of one difference from rCRS, built from its parts: the same keys as its token in
// PhyloTree notation gives. An insertion before position 1 has none (no rCRS position to name).
std::vector<std::string> mutation_keys(const Difference& difference);

// The rCRS position a well-formed key refers to (the anchor of an insertion).
int key_position(std::string_view key);

// Orders keys by position, then by text; the order of every list of mutations shown to users.
bool key_order(std::string_view a, std::string_view b);

// Keys that PhyloTree leaves out of the phylogeny because they recur everywhere or are
// artefacts of the reference: insertions after 309, 315 and 16193, 16182C, 16183C, deletions
// in the AC repeat at 522-524, anything at 3107 (rCRS's placeholder) and 16519C. Classification
// ignores them on both sides.
bool is_ignored_hotspot(std::string_view key);

}  // namespace keldo
