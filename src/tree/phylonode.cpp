#include "tree/phylonode.h"

phylonode::~phylonode() {
    if (markers == nullptr) return;
    free_markers();
    delete markers;
}

void phylonode::SetNode(int new_id) {
    id = new_id;
    parent = lchild = rchild = nullptr;
    if (markers != nullptr) {
        free_markers();
    } else {
        markers = new marker(-1, 0, 0, nullptr);
    }
}

void phylonode::free_markers() {
    marker* m = markers->next;
    while (m != nullptr) {
        marker* next = m->next;
        delete m;
        m = next;
    }
    markers->next = nullptr;
}

void phylonode::swap_markers() {
    for (marker* m = markers->next; m != nullptr; m = m->next) m->swap();
}
