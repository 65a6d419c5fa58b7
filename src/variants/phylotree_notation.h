#pragma once

#include <string>
#include <vector>

#include "variants/profile.h"

namespace keldo {

// Differences written as PhyloTree and HaploGrep write them: substitution "263G", insertion
// "315.1C" or "315.1CC", deletion "249d" or "8281-8289d".
std::string phylotree_token(const Difference& difference);

// The same, with a deletion written per position ("8281d 8282d ..."), as HaploGrep reads
// and writes profiles.
std::vector<std::string> per_position_tokens(const Difference& difference);

// Missing ranges as "3000-3005,5000" ("" when none).
std::string missing_text(const std::vector<MissingRange>& missing);

// The reference positions 1..length without the missing ones, as a HaploGrep range
// "1-2999;3006-16569".
std::string covered_range(const std::vector<MissingRange>& missing, int length);

}  // namespace keldo
