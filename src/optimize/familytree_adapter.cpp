#include "optimize/familytree_adapter.h"

#include <string>
#include <vector>

#include "platform/error.h"
#include "tree/familytree.h"

namespace keldo {

namespace parsimony {

namespace {

// Folds the parts below one mutation-tree node into binary nodes: (a, (b, c)).
int join_parts(ParsimonyTree& tree, const std::vector<int>& parts) {
    if (parts.empty()) return -1;
    int node = parts.back();
    for (auto it = parts.rbegin() + 1; it != parts.rend(); ++it) node = tree.add_inner(*it, node);
    return node;
}

// The binary subtree of `top` (its own sequence left out: the caller makes it the root
// leaf), or -1 when nothing lies below it. Post-order over an explicit stack, children left
// before right and a node's own leaf after them, so that nodes are numbered as a recursive
// walk would number them; a chain of any depth costs no call depth.
int convert(ParsimonyTree& tree, const phylonode* top) {
    struct Frame {
        const phylonode* node;
        bool with_own_leaf;
        int next_child = 0;      // 0: left, 1: right, 2: both done
        std::vector<int> parts;  // converted parts below the node, in order
    };
    std::vector<Frame> stack;
    stack.push_back({top, false, 0, {}});
    for (;;) {
        Frame& frame = stack.back();
        if (frame.next_child < 2) {
            const phylonode* child = frame.next_child == 0 ? frame.node->lchild : frame.node->rchild;
            ++frame.next_child;
            if (child != nullptr) stack.push_back({child, true, 0, {}});  // `frame` is not used after this
            continue;
        }
        if (frame.with_own_leaf && frame.node->id >= 0) frame.parts.push_back(tree.add_leaf(frame.node->id));
        const int part = join_parts(tree, frame.parts);
        stack.pop_back();
        if (stack.empty()) return part;
        if (part >= 0) stack.back().parts.push_back(part);
    }
}

}  // namespace

AlignedTree read_aligned_tree(const familytree& source) {
    const phylonode* top = source.top.lchild;
    if (top == nullptr || top->id < 0) throw KeldoError("the tree to optimise has no root sequence at its top");
    AlignedTree result;
    ParsimonyTree& tree = result.tree;
    tree.add_leaf(top->id);
    const int below = convert(tree, top);
    if (below >= 0) {
        tree.left[0] = below;
        tree.parent[below] = 0;
    }
    result.rows = RowDifferences(source.ncol, source.nseq, top->id, [&source](int id, char* out) {
        const phylonode* node = source.node_of(id);
        if (node == nullptr) throw KeldoError("sequence " + std::to_string(id) + " has no node in the tree to optimise");
        source.get_sequence(node, out);
    });
    return result;
}

}  // namespace parsimony

}  // namespace keldo
