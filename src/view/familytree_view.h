#pragma once

#include "view/view_model.h"

class familytree;

// The picture's input from a built tree whose reference coordinates are set (SetCRS): samples
// are named by their input index, branches carry their mutations as the dendrogram writes them,
// and no haplogroups are known. A sequence that sits at an inner position of the tree becomes
// a leaf of length 0 below it, and inner nodes without mutations are merged into their parent,
// so a clade of identical branches shows as one fan.
TreeView view_from_familytree(const familytree& tree);
