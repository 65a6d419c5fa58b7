#pragma once

#include <vector>

#include "view/view_model.h"

namespace keldo {

// Where each node of a rectangular phylogram goes: x in mutation events from the root, y in
// rows. A leaf or a collapsed clade takes one row, in tree order; an inner node sits midway
// between its first and last child. Nodes inside a collapsed clade are not shown.
struct TreeLayout {
    std::vector<double> x;
    std::vector<double> row;
    std::vector<double> deepest;        // largest x inside the node's clade
    std::vector<int> leaves;            // leaves inside the node's clade
    std::vector<char> shown;
    std::vector<std::vector<int>> children;
    int rows = 0;
};

// `collapsed` holds one flag per node (empty: nothing collapsed).
TreeLayout layout_tree(const TreeView& view, const std::vector<char>& collapsed);

// The tree drawn against time: each node's age in years (the root first). A dated clade sits
// at its age and samples at the present; an undated inner node between its parent and the
// oldest dated clade below it, as far along as its branch is along the mutation events from
// its parent down to its deepest leaf; no node older than its parent (a clade's age is an
// estimate from a mean, and a subclade's can be larger). The root sequence, a leaf of no
// change below the root, stays at the root. An undated root is placed above its oldest dated
// clade at that clade's years per event. Empty when no node is dated. The HTML page's time
// axis places the nodes by the same rules.
std::vector<double> ages_for_drawing(const TreeView& view);

// Flags of the clades to collapse so that at most `max_rows` rows remain: only inner nodes
// with a haplogroup label collapse, the largest clades are opened first, and a clade stays
// closed when opening it would exceed the limit. Without labels nothing collapses.
std::vector<char> collapse_to_haplogroups(const TreeView& view, int max_rows);

}  // namespace keldo
