#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tree/familytree.h"

namespace keldo {

// Checks everything a tree promises after each insertion; `inputs` maps each sequence index
// added so far to its input text.
inline void expect_tree_invariants(familytree& tree, const std::map<int, std::string>& inputs) {
    const int ncol = tree.ncol;
    ASSERT_EQ(std::strlen(tree.frame.comb_root.get()), static_cast<std::size_t>(ncol));
    ASSERT_EQ(std::strlen(tree.frame.root_seq.get()), static_cast<std::size_t>(ncol));
    EXPECT_EQ(std::strchr(tree.frame.comb_root.get(), '-'), nullptr) << "the combined root got a gap";

    // loci_id and pos_id are inverse permutations of 0..ncol-1.
    std::vector<char> seen(ncol, 0);
    for (int c = 0; c < ncol; ++c) {
        int site = tree.frame.loci_id[c];
        ASSERT_TRUE(site >= 0 && site < ncol) << "column " << c;
        ASSERT_FALSE(seen[site]) << "site " << site << " used twice";
        seen[site] = 1;
        ASSERT_EQ(tree.frame.pos_id[site], c) << "site " << site;
    }

    // Shape: every inner node has two children, links agree both ways, the root has at
    // most its left child, and every node's markers are exactly its differences from its
    // parent, in ascending column order.
    phylonode* root = tree.top.lchild;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->rchild, nullptr);
    std::vector<phylonode*> pending{root};
    int sequence_nodes = 0;
    while (!pending.empty()) {
        phylonode* node = pending.back();
        pending.pop_back();
        tree.get_sequence(node, tree.frame.node_seq.get());
        std::string own(tree.frame.node_seq.get());
        if (node->id >= 0) {
            ++sequence_nodes;
            if (tree.seq_nodes[node->id] != node) ADD_FAILURE() << "seq_nodes misses sequence " << node->id;
            if (node != root && (node->lchild != nullptr || node->rchild != nullptr))
                ADD_FAILURE() << "sequence " << node->id << " is not a leaf";
        } else if (node->lchild == nullptr || node->rchild == nullptr) {
            ADD_FAILURE() << "inner node without two children";
        }
        for (phylonode* child : {node->lchild, node->rchild}) {
            if (child == nullptr) continue;
            if (child->parent != node) ADD_FAILURE() << "child link without parent link";
            pending.push_back(child);
        }
        if (node == root) continue;
        tree.get_sequence(node->parent, tree.frame.parent_seq.get());
        const char* parent = tree.frame.parent_seq.get();
        int last_column = -1;
        int count = 0;
        for (const marker* m = node->markers->next; m != nullptr; m = m->next, ++count) {
            ASSERT_TRUE(m->site >= 0 && m->site < ncol);
            int c = tree.frame.pos_id[m->site];
            if (c <= last_column || m->from == m->to || m->from != parent[c] || m->to != own[c])
                ADD_FAILURE() << "marker (" << m->site << ", " << m->from << " -> " << m->to
                              << ") at column " << c << ": parent has " << parent[c] << ", node " << own[c]
                              << ", previous marker at column " << last_column;
            last_column = c;
        }
        int differences = 0;
        for (int c = 0; c < ncol; ++c) differences += own[c] != parent[c];
        if (count != differences)
            ADD_FAILURE() << count << " markers for " << differences << " differences from the parent";
    }
    EXPECT_EQ(sequence_nodes, static_cast<int>(inputs.size()));
    EXPECT_EQ(tree.nseq, static_cast<int>(inputs.size()));

    // Nothing lost or corrupted: each sequence node reads back as its input.
    for (const auto& [index, text] : inputs) {
        phylonode* node = tree.seq_nodes[index];
        ASSERT_NE(node, nullptr) << "sequence " << index;
        EXPECT_EQ(node->id, index);
        tree.get_sequence(node, tree.frame.node_seq.get());
        std::string letters;
        for (const char* p = tree.frame.node_seq.get(); *p != '\0'; ++p)
            if (*p != '-') letters += *p;
        EXPECT_TRUE(letters == text) << "sequence " << index << " does not read back as its input";
    }
}

// Columns where the last placement met the three-way case: the new leaf's sibling, its inner
// parent's parent and the new sequence all differ (the inner node then holds 'N').
inline int three_way_columns(familytree& tree, int index) {
    phylonode* leaf = tree.seq_nodes[index];
    phylonode* inner = leaf->parent;
    if (inner == nullptr || inner->id != -1) return 0;
    phylonode* best = inner->lchild == leaf ? inner->rchild : inner->lchild;
    std::string s, p, n, i;
    tree.get_sequence(best, tree.frame.node_seq.get());
    s = tree.frame.node_seq.get();
    tree.get_sequence(inner->parent, tree.frame.node_seq.get());
    p = tree.frame.node_seq.get();
    tree.get_sequence(leaf, tree.frame.node_seq.get());
    n = tree.frame.node_seq.get();
    tree.get_sequence(inner, tree.frame.node_seq.get());
    i = tree.frame.node_seq.get();
    int count = 0;
    for (int c = 0; c < tree.ncol; ++c) {
        if (s[c] != p[c] && s[c] != n[c] && p[c] != n[c]) {
            EXPECT_EQ(i[c], 'N') << "column " << c;
            ++count;
        }
    }
    return count;
}

}  // namespace keldo
