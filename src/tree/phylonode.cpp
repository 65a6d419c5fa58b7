#include "tree/phylonode.h"

void phylonode::SetNode(int new_id) {
    id = new_id;
    parent = lchild = rchild = nullptr;
    markers->next = nullptr;
}

void phylonode::swap_markers() {
    for (marker* m = markers->next; m != nullptr; m = m->next) m->swap();
}
