#pragma once

#include <ostream>
#include <string>

#include "view/view_model.h"

namespace keldo {

// One self-contained HTML page that draws the tree and lets the reader explore it: no
// external scripts, fonts or requests; the model sits in the page as one JSON object.
void write_html_view(const TreeView& view, std::ostream& out);

// The same into a file; throws KeldoError naming the file when it cannot be written.
void write_html_view(const TreeView& view, const std::string& path);

}  // namespace keldo
