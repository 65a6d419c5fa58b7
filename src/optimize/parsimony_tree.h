#pragma once

#include <vector>

#include "optimize/row_differences.h"

namespace keldo {

// A rooted binary tree for parsimony, held in arrays. Node 0 is the leaf of the root
// sequence; its only child is left[0]. Every other node is either a leaf (left and right -1,
// seq_id >= 0) or an inner node with two children (seq_id -1). A sequence that stands on an
// inner node of the mutation tree (for example the reference after re-rooting) becomes a leaf
// here, beside the node's other children: a leaf with no change on its branch.
namespace parsimony {

struct ParsimonyTree {
    std::vector<int> parent;
    std::vector<int> left;
    std::vector<int> right;
    std::vector<int> seq_id;

    int size() const { return static_cast<int>(parent.size()); }
    bool is_leaf(int node) const { return left[node] < 0; }
    int add_leaf(int id);
    int add_inner(int left_child, int right_child);
    // The other child of `node`'s parent.
    int sibling(int node) const;
    // Replaces `old_child` by `new_child` among the children of `node`.
    void replace_child(int node, int old_child, int new_child);
    // Every node below the root leaf, children before their parent (iterative walk).
    std::vector<int> postorder() const;
};

// The tree and the aligned row of every sequence (indexed by sequence id).
struct AlignedTree {
    ParsimonyTree tree;
    RowDifferences rows;
};

}  // namespace parsimony

}  // namespace keldo
