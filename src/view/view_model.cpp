#include "view/view_model.h"

#include <stdexcept>
#include <string>

namespace keldo {

// In pre-order, the parent of each node is the node before it or one of that node's
// ancestors: the walk keeps the path from the root to the previous node.
void check_tree_view(const TreeView& view) {
    std::vector<int> path;
    for (size_t i = 0; i < view.nodes.size(); ++i) {
        const int parent = view.nodes[i].parent;
        while (!path.empty() && path.back() != parent) path.pop_back();
        if ((i == 0) != (parent == -1) || (i > 0 && path.empty()))
            throw std::logic_error("tree view: node " + std::to_string(i) + " has parent " + std::to_string(parent) +
                                   "; nodes must be in pre-order with the root first");
        path.push_back(static_cast<int>(i));
    }
}

std::vector<std::vector<int>> children_of(const TreeView& view) {
    std::vector<std::vector<int>> children(view.nodes.size());
    for (size_t i = 1; i < view.nodes.size(); ++i) children[view.nodes[i].parent].push_back(static_cast<int>(i));
    return children;
}

}  // namespace keldo
