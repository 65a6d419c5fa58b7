#pragma once

// Helpers that build a familytree by hand, so that output can be checked without aligning.

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tree/familytree.h"

namespace keldo {

struct MarkerDef {
    int site;
    char from;
    char to;
};

// Sets a frame whose root sequence (and combined root) is `root`; column c gets site id
// loci[c], or c when `loci` is empty.
inline void set_frame(familytree& tree, const std::string& root, std::vector<int> loci = {}) {
    tree.reserve_columns(root.size());
    tree.ncol = static_cast<int>(root.size());
    std::memcpy(tree.frame.root_seq.get(), root.c_str(), root.size() + 1);
    std::memcpy(tree.frame.comb_root.get(), root.c_str(), root.size() + 1);
    for (int c = 0; c < tree.ncol; ++c) {
        tree.frame.loci_id[c] = loci.empty() ? c : loci[c];
        tree.frame.pos_id[tree.frame.loci_id[c]] = c;
    }
}

// Makes a node with the given markers (in list order) under `parent` on `side`; a null
// parent makes it the root. Sequence nodes are registered in seq_nodes.
inline phylonode* add_node(familytree& tree, int id, phylonode* parent, int side,
                           std::initializer_list<MarkerDef> markers = {}, int nmut = 0) {
    phylonode* node = tree.new_node(id);
    node->nmut = nmut;
    if (parent == nullptr) {
        tree.top.lchild = node;
    } else {
        familytree::join_tree(node, parent, side);
    }
    marker* tail = node->markers;
    for (const MarkerDef& m : markers) {
        tail->next = tree.new_marker(m.site, m.from, m.to, nullptr);
        tail = tail->next;
    }
    if (id >= 0) tree.set_node_of(id, node);
    return node;
}

// A chain of `depth` inner nodes (each with `nmut` set) below a root of sequence 0; returns
// the lowest of them. For checks that deep trees need no recursion.
inline phylonode* add_deep_chain(familytree& tree, int depth, int nmut = 0) {
    phylonode* node = add_node(tree, 0, nullptr, 0);
    for (int i = 0; i < depth; ++i) node = add_node(tree, -1, node, 0, {}, nmut);
    return node;
}

inline std::string sequence_of(familytree& tree, const phylonode* node) {
    tree.get_sequence(node, tree.frame.node_seq.get());
    return tree.frame.node_seq.get();
}

// A small tree as its tree file: three sequences, one insertion column (site 11), and the
// hand-built tree it describes (build_example_tree).
inline const char* const example_tree_file =
    "4 12 1\n"
    "((0:1<3>T/G,1:2<11i>-/T<8d>T/-)-1:2<1>C/T<2>G/A)3:0;\n"
    "0 5\n"
    "11 1\n"
    "5 6\n"
    "-1 0\n"
    "ACGTATCGTTAC\n"
    ">\n"
    "ACGTA-CGTTAC\n";

// Column 5 was opened by an insertion: its site id is 11.
inline void build_example_tree(familytree& tree) {
    set_frame(tree, "ACGTA-CGTTAC", {0, 1, 2, 3, 4, 11, 5, 6, 7, 8, 9, 10});
    std::string comb_root = "ACGTATCGTTAC";
    comb_root.copy(tree.frame.comb_root.get(), comb_root.size());
    tree.nseq = 3;
    phylonode* root = add_node(tree, 3, nullptr, 0);
    phylonode* inner = add_node(tree, -1, root, 0, {{1, 'C', 'T'}, {2, 'G', 'A'}}, 2);
    add_node(tree, 0, inner, 0, {{3, 'T', 'G'}}, 1);
    add_node(tree, 1, inner, 1, {{11, '-', 'T'}, {8, 'T', '-'}}, 2);
}

}  // namespace keldo
