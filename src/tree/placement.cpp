#include "tree/placement.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/error.h"
#include "tree/familytree.h"
#include "tree/placement_index.h"

namespace keldo {

namespace {

// (avalue, bvalue) in lexicographic order; lower is better.
bool scores_below(const phylonode* candidate, const phylonode* best) {
    if (candidate->avalue != best->avalue) return candidate->avalue < best->avalue;
    return candidate->bvalue < best->bvalue;
}

// The next node after `n` in pre-order inside the subtree of `subtree_root`, or null.
// Climbs by parent links, so the walk needs neither recursion nor a stack.
phylonode* next_in_preorder(phylonode* n, const phylonode* subtree_root) {
    if (n->lchild != nullptr) return n->lchild;
    if (n->rchild != nullptr) return n->rchild;
    while (n != subtree_root) {
        phylonode* p = n->parent;
        if (n == p->lchild && p->rchild != nullptr) return p->rchild;
        n = p;
    }
    return nullptr;
}

// Whether the three texts agree in all of the columns first..first+7: most columns of a
// placement do, and a whole word of them is then passed over with one test.
bool same_eight_columns(const char* a, const char* b, const char* c, int first) {
    std::uint64_t x, y, z;
    std::memcpy(&x, a + first, sizeof x);
    std::memcpy(&y, b + first, sizeof y);
    std::memcpy(&z, c + first, sizeof z);
    return ((x ^ y) | (x ^ z)) == 0;
}

void push_marker(familytree& tree, phylonode* node, int site, char from, char to) {
    node->markers->next = tree.new_marker(site, from, to, node->markers->next);
}

}  // namespace

// The plain search, kept beside the indexed one as its reference: scores every node of the
// subtree in pre-order (a node before its children, so the parent's
// values are ready) and returns the first node with the lowest (avalue, bvalue).
// The new sequence's letter of every site is gathered first into `node_seq` (free until the
// placement rebuilds it), so that each marker costs one lookup instead of two dependent ones.
phylonode* familytree::calculate_abvalue_from_node(phylonode* node) {
    char* state_of_site = frame.node_seq.get();
    for (int c = 0; c < ncol; ++c) state_of_site[frame.loci_id[c]] = frame.new_seq[c];
    const int* weight = frame.site_weight.get();
    phylonode* best = node;
    for (phylonode* n = node; n != nullptr; n = next_in_preorder(n, node)) {
        // The children come next in the walk: their loads overlap with this node's markers.
        __builtin_prefetch(n->lchild);
        __builtin_prefetch(n->rchild);
        int from_hits = 0, to_hits = 0;
        for (const marker* m = n->markers->next; m != nullptr; m = m->next) {
            char state = state_of_site[m->site];
            int w = weight[m->site];
            if (m->to == state) to_hits += w;
            if (m->from == state) from_hits += w;
        }
        n->from_hits = from_hits;
        n->to_hits = to_hits;
        const phylonode* p = n->parent;
        if (p == nullptr) {
            n->avalue = 0;
            n->bvalue = 0;
        } else {
            n->avalue = p->avalue + p->from_hits - to_hits;
            n->bvalue = p->bvalue - p->to_hits + from_hits;
        }
        if (scores_below(n, best)) best = n;
    }
    return best;
}

void familytree::add_tree(const char* seq, int index, AlignmentLookahead* lookahead) {
    if (index < 0 || index >= max_sequences)
        throw KeldoError("sequence index " + std::to_string(index) + " is outside 0 to " +
                         std::to_string(max_sequences - 1));
    if (node_of(index) != nullptr)
        throw std::logic_error("sequence index " + std::to_string(index) + " is already in the tree");
    if (top.lchild == nullptr) {
        InitializeCombRoot(seq);
        phylonode* root = new_node(index);
        top.lchild = root;
        set_node_of(index, root);
    } else {
        InputNewSequence(seq, lookahead);
        place_merged_sequence(*this, index);
    }
    ++nseq;
}

namespace {

// Second sequence: the root's only child, with a marker for every column it differs in.
void attach_below_root(familytree& tree, phylonode* root, int index) {
    phylonode* leaf = tree.new_node(index);
    for (int c = tree.ncol - 1; c >= 0; --c) {
        char r = tree.frame.root_seq[c];
        char n = tree.frame.new_seq[c];
        if (r != n) push_marker(tree, leaf, tree.frame.loci_id[c], r, n);
    }
    familytree::join_tree(leaf, root, 0);
    tree.set_node_of(index, leaf);
    tree.placement_index.reset();  // made with the first search, once the root has a child
}

// A node's sequence from its parent's: the parent's letters with the node's markers on top.
// As in get_sequence, the first marker of a site in the list decides its letter: the marked
// columns are cleared first, and each takes the letter of the first marker that finds it clear.
void sequence_below(const familytree& tree, const phylonode* node, const char* parent_seq, char* out) {
    std::memcpy(out, parent_seq, static_cast<std::size_t>(tree.ncol) + 1);
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) out[tree.frame.pos_id[m->site]] = '\0';
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        char& cell = out[tree.frame.pos_id[m->site]];
        if (cell == '\0') cell = m->to;
    }
}

// General case: a new inner node on the branch above `best` becomes the common ancestor of
// best and the new leaf; the three branches that meet there are recomputed column by column.
void attach_beside(familytree& tree, phylonode* best, int index) {
    phylonode* parent = best->parent;
    tree.get_sequence(parent, tree.frame.parent_seq.get());
    sequence_below(tree, best, tree.frame.parent_seq.get(), tree.frame.node_seq.get());

    phylonode* inner = tree.new_node(-1);
    phylonode* leaf = tree.new_node(index);
    phylonode best_branch(-1);  // holds best's new list until the old one is released
    const char* s_seq = tree.frame.node_seq.get();
    const char* p_seq = tree.frame.parent_seq.get();
    const char* n_seq = tree.frame.new_seq.get();
    // Built from the last column to the first, each marker in front: lists end up ascending.
    for (int c = tree.ncol - 1; c >= 0; --c) {
        if (c >= 7 && same_eight_columns(s_seq, p_seq, n_seq, c - 7)) {
            c -= 7;  // the loop's step skips the eighth
            continue;
        }
        char s = s_seq[c], p = p_seq[c], n = n_seq[c];
        if (s == p && n == s) continue;
        int site = tree.frame.loci_id[c];
        if (s == p) {
            push_marker(tree, leaf, site, s, n);
        } else if (n == s) {
            push_marker(tree, inner, site, p, n);
        } else if (n == p) {
            push_marker(tree, &best_branch, site, p, s);
        } else {
            // All three differ: the inner node cannot be decided and takes 'N'. A branch
            // whose end already is 'N' does not change the state and gets no marker.
            if (s != 'N') push_marker(tree, &best_branch, site, 'N', s);
            if (p != 'N') push_marker(tree, inner, site, p, 'N');
            if (n != 'N') push_marker(tree, leaf, site, 'N', n);
        }
    }

    tree.release_markers(best);
    best->markers->next = best_branch.markers->next;
    best_branch.markers->next = nullptr;

    phylonode* i = inner;
    phylonode* l = leaf;
    if (parent->lchild == best) {
        familytree::join_tree(i, parent, 0);
        familytree::join_tree(best, i, 0);
        familytree::join_tree(l, i, 1);
    } else {
        familytree::join_tree(i, parent, 1);
        familytree::join_tree(best, i, 1);
        familytree::join_tree(l, i, 0);
    }
    tree.set_node_of(index, l);
}

}  // namespace

phylonode* find_best_node(familytree& tree) {
    if (tree.top.lchild == nullptr) throw std::logic_error("the placement search needs a tree with a root");
    if (tree.placement_index == nullptr || !tree.placement_index->indexes(tree) || tree.placement_index->outgrown())
        tree.placement_index = std::make_unique<PlacementIndex>(tree);
    return tree.placement_index->best_node(tree);
}

void place_merged_sequence(familytree& tree, int index) {
    phylonode* root = tree.top.lchild;
    if (root == nullptr) throw std::logic_error("a sequence can only be placed into a tree with a root");
    if (root->lchild == nullptr) {
        attach_below_root(tree, root, index);
        return;
    }
    phylonode* best = find_best_node(tree);
#ifndef NDEBUG
    // Debug builds check every placement against the plain search.
    if (phylonode* plain = tree.calculate_abvalue_from_node(root); plain != best)
        throw std::logic_error("the indexed placement search chose another node than the plain search for sequence " +
                               std::to_string(index));
#endif
    if (best == root) best = root->lchild;  // never above the root
    tree.placement_index->release_branch(tree, best);
    attach_beside(tree, best, index);
    tree.placement_index->add_split(tree, best);
}

}  // namespace keldo
