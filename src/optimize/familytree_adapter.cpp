#include "optimize/familytree_adapter.h"

#include <string>
#include <vector>

#include "platform/error.h"
#include "tree/familytree.h"

namespace parsimony {

namespace {

// Folds the parts below one mutation-tree node into binary nodes: (a, (b, c)).
int join_parts(ParsimonyTree& tree, const std::vector<int>& parts) {
    if (parts.empty()) return -1;
    int node = parts.back();
    for (auto it = parts.rbegin() + 1; it != parts.rend(); ++it) node = tree.add_inner(*it, node);
    return node;
}

int convert(ParsimonyTree& tree, const phylonode* node, bool with_own_leaf) {
    std::vector<int> parts;
    for (const phylonode* child : {node->lchild, node->rchild}) {
        if (child == nullptr) continue;
        const int part = convert(tree, child, true);
        if (part >= 0) parts.push_back(part);
    }
    if (with_own_leaf && node->id >= 0) parts.push_back(tree.add_leaf(node->id));
    return join_parts(tree, parts);
}

}  // namespace

AlignedTree read_aligned_tree(const familytree& source) {
    const phylonode* top = source.top.lchild;
    if (top == nullptr || top->id < 0) throw KeldoError("the tree to optimise has no root sequence at its top");
    AlignedTree result;
    ParsimonyTree& tree = result.tree;
    tree.add_leaf(top->id);
    const int below = convert(tree, top, false);
    if (below >= 0) {
        tree.left[0] = below;
        tree.parent[below] = 0;
    }

    std::vector<char> buffer(static_cast<std::size_t>(source.ncol) + 1);
    result.rows.resize(source.nseq);
    for (int id = 0; id < source.nseq; ++id) {
        const phylonode* node = source.node_of(id);
        if (node == nullptr) throw KeldoError("sequence " + std::to_string(id) + " has no node in the tree to optimise");
        source.get_sequence(node, buffer.data());
        result.rows[id].assign(buffer.data(), source.ncol);
    }
    return result;
}

}  // namespace parsimony
