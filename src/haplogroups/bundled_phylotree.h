#pragma once

#include <string_view>

#include "haplogroups/phylotree.h"

namespace keldo {

// PhyloTree Build 17 (van Oven & Kayser 2016) as bundled with keldo (data/phylotree/), built
// into the executable; read once, on first use.
const Phylotree& bundled_phylotree();

// Parses the bundled table anew (what the first call of bundled_phylotree() does).
Phylotree parse_bundled_phylotree();

// The bundled table's text (haplogroup, parent and change tokens per line).
std::string_view bundled_phylotree_table();

}  // namespace keldo
