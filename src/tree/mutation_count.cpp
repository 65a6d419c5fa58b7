#include "tree/familytree.h"

#include <vector>

#include "tree/mutation_events.h"

namespace keldo {

int familytree::count_one_node(const phylonode* node) const {
    int events = 0;
    MutationEvents walk(node, frame.pos_id.get());
    for (MutationEvent event; walk.next(event);) ++events;
    return events;
}

// Pre-order over an explicit stack, so that a deep tree cannot exhaust the call stack.
void familytree::count_nodes(phylonode* node) {
    std::vector<phylonode*> pending;
    if (node != nullptr) pending.push_back(node);
    while (!pending.empty()) {
        phylonode* n = pending.back();
        pending.pop_back();
        n->nmut = count_one_node(n);
        if (n->rchild != nullptr) pending.push_back(n->rchild);
        if (n->lchild != nullptr) pending.push_back(n->lchild);
    }
}

void familytree::count_all_nodes() { count_nodes(top.lchild); }

}  // namespace keldo
