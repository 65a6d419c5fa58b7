#include "tree/familytree.h"

#include <vector>

// A substitution is one event; a run of insertions (or of deletions) in consecutive columns,
// following one another directly in the list, is one event however long it is.
int familytree::count_one_node(const phylonode* node) const {
    int events = 0;
    int insertion_run = 0;
    int deletion_run = 0;
    int previous_column = 0;
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        int column = pos_id[m->site];
        bool adjacent = column == previous_column + 1;
        bool insertion = m->from == '-';
        bool deletion = !insertion && m->to == '-';
        if (insertion_run != 0 && !(insertion && adjacent)) insertion_run = 0;
        if (deletion_run != 0 && !(deletion && adjacent)) deletion_run = 0;
        if (insertion) {
            if (insertion_run++ == 0) ++events;
        } else if (deletion) {
            if (deletion_run++ == 0) ++events;
        } else {
            ++events;
        }
        previous_column = column;
    }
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
