#pragma once

#include <string>
#include <utility>
#include <vector>

#include "variants/profile.h"

namespace keldo {

// A site: a reference position, and the offset of an inserted letter after it (0 for the
// position itself).
using Site = std::pair<int, int>;
inline constexpr char missing_state = '?';
inline constexpr char deleted_state = 'd';
using SiteStates = std::vector<std::pair<Site, char>>;

// The state of every site where the sequence differs from the reference (its letter, or
// deleted_state) or is missing (missing_state), in site order; a missing position stands over
// a difference given there too.
SiteStates site_states(const VariantProfile& profile);

// The changes on a branch in PhyloTree-like notation, read from the profiles of its two ends
// (both against the reference, indels at their 3' end). Each token gives the child's state
// where it differs from the parent's: "263G" (also back to the reference's letter),
// "8281-8289d", "315.1C" (inserted letters), "315.1d" (an inserted letter lost). Positions
// missing in the child give no token. `reference` is the reference's letters.
std::vector<std::string> branch_changes(const VariantProfile& parent, const VariantProfile& child, const std::string& reference);

}  // namespace keldo
