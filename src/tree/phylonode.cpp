#include "tree/phylonode.h"

namespace keldo {

void phylonode::SetNode(int new_id) {
    id = new_id;
    parent = lchild = rchild = nullptr;
    markers->next = nullptr;
}

void phylonode::swap_markers() {
    for (marker* m = markers->next; m != nullptr; m = m->next) m->swap();
}

}  // namespace keldo
