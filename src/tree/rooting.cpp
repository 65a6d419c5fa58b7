#include "tree/familytree.h"

#include "tree/placement_index.h"

namespace keldo {

namespace {

// Reverses the path from `new_root` up to the current root: every node on it takes its
// former parent as left child and keeps its other child on the right. `carry` is called on
// each path node with the node just below it on the path (null for `new_root`) so that the
// per-branch data can move one step down the reversed path.
template <typename Carry>
void reverse_path(phylonode* new_root, Carry carry) {
    phylonode* prev = nullptr;
    phylonode* cur = new_root;
    while (cur != nullptr) {
        phylonode* up = cur->parent;
        phylonode* other = cur->lchild;
        if (other == prev) other = cur->rchild;
        familytree::join_tree(cur, prev, 0);
        familytree::join_tree(other, cur, 1);
        cur->lchild = nullptr;
        carry(cur);
        prev = cur;
        cur = up;
    }
}

}  // namespace

// crs_pos counts the reference letters up to each column; crs_ins numbers the gap columns
// of the reference that follow its last letter.
void familytree::SetCRS(int index) {
    phylonode* node = node_of(index);
    if (node == nullptr) return;
    get_sequence(node, frame.node_seq.get());
    int letters = 0;
    int gaps = 0;
    for (int c = 0; c < ncol; ++c) {
        if (frame.node_seq[c] == '-') {
            ++gaps;
        } else {
            gaps = 0;
            ++letters;
        }
        frame.crs_pos[c] = letters;
        frame.crs_ins[c] = gaps;
    }
}

// The markers of each reversed branch move to the node that is now below it, with their
// states exchanged, so every node keeps its full sequence.
void familytree::SetRoot(int index) {
    phylonode* new_root = node_of(index);
    if (new_root == nullptr || new_root == top.lchild) return;
    placement_index.reset();
    get_sequence(new_root, frame.spare_root_seq.get());
    frame.swap_spare_root_seq();

    marker* carried = nullptr;
    reverse_path(new_root, [&carried](phylonode* node) {
        marker* own = node->markers->next;
        node->markers->next = carried;
        node->swap_markers();
        carried = own;
    });
    top.lchild = new_root;
}

void familytree::SetRootTopologyOnly(int index) {
    phylonode* new_root = node_of(index);
    if (new_root == nullptr || new_root == top.lchild) return;
    placement_index.reset();
    int carried = 0;
    reverse_path(new_root, [&carried](phylonode* node) {
        int own = node->nmut;
        node->nmut = carried;
        carried = own;
    });
    top.lchild = new_root;
}

}  // namespace keldo
