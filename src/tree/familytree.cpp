#include "tree/familytree.h"

#include <cstring>

#include "tree/placement_index.h"

familytree::familytree()
    : comb_root(new char[buffer_size]),
      root_seq(new char[buffer_size]),
      new_seq(new char[buffer_size]),
      loci_id(new int[buffer_size]),
      pos_id(new int[buffer_size]),
      crs_pos(new int[buffer_size]),
      crs_ins(new int[buffer_size]),
      seq_nodes(new phylonode*[max_sequences]),
      aligner(std::make_unique<LaganAlignment>()),
      spare_comb_root(new char[buffer_size]),
      spare_root_seq(new char[buffer_size]),
      node_seq(new char[buffer_size]),
      parent_seq(new char[buffer_size]),
      spare_loci_id(new int[buffer_size]),
      site_weight(new int[buffer_size]),
      bars(300, 0) {
    top.SetNode(-1);
    for (int i = 0; i < max_sequences; ++i) seq_nodes[i] = nullptr;
    for (int i = 0; i < buffer_size; ++i) site_weight[i] = 1;
}

familytree::~familytree() {
    free_familytree();
    for (char* text : {comb_root, root_seq, new_seq, spare_comb_root, spare_root_seq, node_seq, parent_seq})
        delete[] text;
    for (int* array : {loci_id, pos_id, crs_pos, crs_ins, spare_loci_id, site_weight}) delete[] array;
    delete[] seq_nodes;
}

void familytree::free_familytree() {
    placement_index.reset();
    free_familytree_from_node(top.lchild);
    top.lchild = nullptr;
}

// Iterative post-order release, so that a deep tree cannot exhaust the call stack.
void familytree::free_familytree_from_node(phylonode* node) {
    std::vector<phylonode*> pending;
    if (node != nullptr) pending.push_back(node);
    while (!pending.empty()) {
        phylonode* n = pending.back();
        pending.pop_back();
        if (n->lchild != nullptr) pending.push_back(n->lchild);
        if (n->rchild != nullptr) pending.push_back(n->rchild);
        if (n->id >= 0 && n->id < max_sequences && seq_nodes[n->id] == n) seq_nodes[n->id] = nullptr;
        delete n;
    }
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
