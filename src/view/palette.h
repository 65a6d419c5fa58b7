#pragma once

#include <map>
#include <string>

#include "view/view_model.h"

// One colour per top-level haplogroup of the model, given in the order of the names; the SVG
// figure and the HTML page (through its JSON) both use it, so the pictures agree.
std::map<std::string, std::string> colours_by_group(const TreeView& view);
