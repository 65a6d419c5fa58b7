#pragma once

#include <memory>
#include <string>

#include "tree/familytree.h"
#include "view/familytree_view.h"

// The picture model of the bundled example run, from its pinned tree file.
inline TreeView example_view() {
    auto tree = std::make_unique<familytree>();
    tree->load_tree((std::string(KELDO_SOURCE_DIR) + "/tests/golden/KELDO_tree.txt").c_str());
    tree->SetCRS(tree->nseq - 2);
    TreeView view = view_from_familytree(*tree);
    view.title = "global-genbank-45";
    return view;
}
