#pragma once

#include "haplogroups/phylotree.h"

// PhyloTree Build 17 (van Oven & Kayser 2016) as bundled with keldo (data/phylotree/), built
// into the executable; read once, on first use.
const Phylotree& bundled_phylotree();
