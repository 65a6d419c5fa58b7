#pragma once

#include <ostream>

#include "view/view_model.h"

namespace keldo {

// The model as one JSON object, pure ASCII and safe inside an HTML <script> element:
//   {"title": "...", "colours": {"<top-level haplogroup>": "#rrggbb", ...} (coloured groups in phylogenetic order), "nodes": [ {node}, ... ]}
// with one node per line, its keys left out where they hold the default:
//   "p" parent index (-1 for the root), "n" name, "s" 1 for a sample, "l" branch length,
//   "m" mutations, "h" haplogroup, "t" top-level haplogroup, "u" support of the branch (0..1),
//   "d" sample details {"h" haplogroup, "sc" score, "pm" private mutations, "mr" missing ranges},
//   each list at most 12 items and then "+N more".
void write_view_json(const TreeView& view, std::ostream& out);

}  // namespace keldo
