#include "tree/familytree.h"

#include <cstring>

#include "tree/placement_index.h"
#include "align/lagan_alignment.h"

namespace {

template <class T>
std::unique_ptr<T[]> frame_buffer() {
    // Left uninitialised: the frame is written before it is read.
    return std::make_unique_for_overwrite<T[]>(familytree::buffer_size);
}

}  // namespace

familytree::familytree()
    : comb_root(frame_buffer<char>()),
      root_seq(frame_buffer<char>()),
      new_seq(frame_buffer<char>()),
      loci_id(frame_buffer<int>()),
      pos_id(frame_buffer<int>()),
      crs_pos(frame_buffer<int>()),
      crs_ins(frame_buffer<int>()),
      seq_nodes(std::make_unique<phylonode*[]>(max_sequences)),
      spare_comb_root(frame_buffer<char>()),
      spare_root_seq(frame_buffer<char>()),
      node_seq(frame_buffer<char>()),
      parent_seq(frame_buffer<char>()),
      spare_loci_id(frame_buffer<int>()),
      site_weight(frame_buffer<int>()) {
    top.SetNode(-1);
    for (int i = 0; i < buffer_size; ++i) site_weight[i] = 1;
}

familytree::~familytree() = default;

void familytree::release_markers(phylonode* node) {
    pool.release_markers(node->markers->next);
    node->markers->next = nullptr;
}

void familytree::free_familytree() {
    placement_index.reset();
    top.lchild = nullptr;
    for (int i = 0; i < max_sequences; ++i) seq_nodes[i] = nullptr;
    pool.clear();
}

void familytree::join_tree(phylonode* child, phylonode* parent, int side) {
    if (parent != nullptr) {
        if (side == 0) parent->lchild = child;
        else if (side == 1) parent->rchild = child;
    }
    if (child != nullptr) child->parent = parent;
}

// The nearest marker on the path to the root decides each column; untouched columns take
// the root's state. A space marks a column not yet decided.
void familytree::get_sequence(const phylonode* node, char* out) const {
    std::memset(out, ' ', ncol);
    for (const phylonode* n = node; n->parent != nullptr; n = n->parent) {
        for (const marker* m = n->markers->next; m != nullptr; m = m->next) {
            char& cell = out[pos_id[m->site]];
            if (cell == ' ') cell = m->to;
        }
    }
    for (int c = 0; c < ncol; ++c) out[c] = out[c] == ' ' ? root_seq[c] : out[c];  // branch-free, vectorised
    out[ncol] = '\0';
}

// Sites of the human mtDNA control region (1-576 and 16024-16576 in reference numbering)
// do not count when a new sequence is placed.
void familytree::Is_human_mtdna() {
    placement_index.reset();
    for (int s = 0; s < buffer_size; ++s) {
        int base = s + 1;
        if ((base >= 1 && base <= 576) || (base >= 16024 && base <= 16576)) site_weight[s] = 0;
    }
}
