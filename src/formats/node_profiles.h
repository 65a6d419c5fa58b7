#pragma once

#include <string>
#include <vector>

#include "formats/profile.h"
#include "formats/run_tree.h"

// The reference's row of the frame ("" when the run has no reference node).
std::string reference_row(const RunTree& tree);

// Every node's profile against the reference, by node index.
std::vector<Profile> node_profiles(const RunTree& tree, IndelPlacement placement);
