#include "optimize/parsimony_tree.h"

namespace keldo {

namespace parsimony {

int ParsimonyTree::add_leaf(int id) {
    parent.push_back(-1);
    left.push_back(-1);
    right.push_back(-1);
    seq_id.push_back(id);
    return size() - 1;
}

int ParsimonyTree::add_inner(int left_child, int right_child) {
    int node = add_leaf(-1);
    left[node] = left_child;
    right[node] = right_child;
    parent[left_child] = node;
    parent[right_child] = node;
    return node;
}

int ParsimonyTree::sibling(int node) const {
    int up = parent[node];
    return left[up] == node ? right[up] : left[up];
}

void ParsimonyTree::replace_child(int node, int old_child, int new_child) {
    if (left[node] == old_child) left[node] = new_child;
    else right[node] = new_child;
    parent[new_child] = node;
}

std::vector<int> ParsimonyTree::postorder() const {
    std::vector<int> order;
    if (size() == 0 || left[0] < 0) return order;
    order.reserve(size());
    std::vector<int> pending{left[0]};
    while (!pending.empty()) {  // pre-order with right before left, reversed below
        int node = pending.back();
        pending.pop_back();
        order.push_back(node);
        if (left[node] >= 0) {
            pending.push_back(left[node]);
            pending.push_back(right[node]);
        }
    }
    return {order.rbegin(), order.rend()};
}

}  // namespace parsimony

}  // namespace keldo
