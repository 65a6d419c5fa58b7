#pragma once

#include <ostream>
#include <string>

#include "view/view_model.h"

namespace keldo {

struct SvgOptions {
    // 0: every leaf is drawn and labelled. Otherwise clades with a haplogroup label are drawn
    // as one labelled triangle each, as few as needed to keep at most this many rows.
    int collapse_to_rows = 0;
    // Draw the tree against time (ages_for_drawing) with an axis in thousand years, when
    // some clade is dated; otherwise, and when false, against mutation events.
    bool time_axis = false;
};

// A static figure of the tree for print: a rectangular phylogram 180 mm wide (A4 with
// margins), every shown leaf labelled, branches coloured by top-level haplogroup with a
// legend, haplogroup labels at inner nodes and a scale bar of mutation events.
void write_svg_view(const TreeView& view, std::ostream& out, const SvgOptions& options = {});

// The same into a file; throws KeldoError naming the file when it cannot be written.
void write_svg_view(const TreeView& view, const std::string& path, const SvgOptions& options = {});

}  // namespace keldo
