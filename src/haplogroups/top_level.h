#pragma once

#include <string>
#include <string_view>

namespace keldo {

// The top-level haplogroup of a PhyloTree name: its leading capital letters (M, N, R, H, HV,
// U, JT, CZ, ...), for the African L lineages L and the digit that follows (L0 ... L6).
// A name that joins several top-level groups (L1'2'3'4'5'6, L3'4) and a name without a
// leading capital (mt-MRCA) are their own top level. K1a -> K, HV0+195 -> HV, R11'B6 -> R.
std::string top_level_haplogroup(std::string_view name);

}  // namespace keldo
