#include "align/sparse_dp.h"

#include <memory>

#include "align/which_max.h"
#include "containers/avl_tree.h"

namespace keldo {

namespace {

int end_a(const LocalFragmentNode* f) { return static_cast<int>(f->startA + f->length) - 1; }
int end_b(const LocalFragmentNode* f) { return static_cast<int>(f->startB + f->length) - 1; }
int diagonal(const LocalFragmentNode* f) { return static_cast<int>(f->startA) - static_cast<int>(f->startB); }
LocalFragmentNode* fragment_of(const void* data) {
    return static_cast<LocalFragmentNode*>(const_cast<void*>(data));
}
// Scores are positive; the staircase compares them as unsigned numbers.
unsigned score_of(const AVLnode<int>* n) { return static_cast<unsigned>(fragment_of(n->data)->score); }

}  // namespace

void SparseDynamicProgramming::sparse_DP(LocalFragmentChain* chain) {
    // Sweep along A: the nearest fragment below each start point.
    auto along_a = std::make_unique<AVLtree<Twoints>>();
    for (LocalFragmentNode* f = chain->head; f != nullptr; f = f->next) {
        along_a->insert(Twoints(static_cast<int>(f->startA), static_cast<int>(f->startB), true), f);
        along_a->insert(Twoints(end_a(f), end_b(f), false), f);
    }
    X_tree = along_a.get();
    find_vis(sweep::along_a);

    // Sweep along B: the nearest fragment left of each start point, then the scores.
    auto along_b = std::make_unique<AVLtree<Twoints>>();
    for (LocalFragmentNode* f = chain->head; f != nullptr; f = f->next) {
        along_b->insert(Twoints(static_cast<int>(f->startB), static_cast<int>(f->startA), true), f);
        along_b->insert(Twoints(end_b(f), end_a(f), false), f);
    }
    X_tree = along_b.get();
    find_vis(sweep::along_b);

    auto staircase = std::make_unique<AVLtree<int>>();
    Y_tree = staircase.get();
    scan_X_tree();

    const AVLnode<int>* last = staircase->header.left;
    while (last != nullptr && last->right != nullptr) last = last->right;
    chain->best = last != nullptr ? fragment_of(last->data) : nullptr;

    X_tree = nullptr;
    Y_tree = nullptr;
}

void SparseDynamicProgramming::find_vis(int w) {
    // The open fragments of the sweep, keyed by diagonal.
    auto open = std::make_unique<AVLtree<int>>();
    Y_tree = open.get();
    find_vis_subtree(X_tree->header.left, w);
    Y_tree = nullptr;
}

void SparseDynamicProgramming::find_vis_subtree(AVLnode<Twoints>* node, int w) {
    if (node == nullptr) return;
    find_vis_subtree(node->left, w);
    LocalFragmentNode* f = fragment_of(node->data);
    const int d = diagonal(f);
    if (node->key.isstart) {
        // Below along A is the next greater diagonal, left along B the next smaller one.
        const int mode = w == sweep::along_a ? avl_search::next_greater : avl_search::next_smaller;
        const AVLnode<int>* g = Y_tree->search(d, mode);
        Y_tree->insert(d, f);
        LocalFragmentNode* seen = g != nullptr ? fragment_of(g->data) : nullptr;
        if (w == sweep::along_a)
            f->vis_down = seen;
        else
            f->vis_left = seen;
    } else {
        Y_tree->remove(Y_tree->search(d, avl_search::equal_or_greater));
    }
    find_vis_subtree(node->right, w);
}

void SparseDynamicProgramming::scan_X_tree() { scan_X_subtree(X_tree->header.left); }

void SparseDynamicProgramming::scan_X_subtree(AVLnode<Twoints>* node) {
    if (node == nullptr) return;
    scan_X_subtree(node->left);
    LocalFragmentNode* f = fragment_of(node->data);
    const int length = static_cast<int>(f->length);
    if (node->key.isstart) {
        // Best chain ending in f: after the best closed fragment strictly before it, or
        // overlapping its nearest visible fragment on the left or below.
        const AVLnode<int>* g = Y_tree->search(static_cast<int>(f->startA), avl_search::next_smaller);
        LocalFragmentNode* strict = g != nullptr ? fragment_of(g->data) : nullptr;
        LocalFragmentNode* L = f->vis_left;
        LocalFragmentNode* D = f->vis_down;
        int s[3];
        s[0] = length + (strict != nullptr ? strict->score : 0);
        s[1] = length + (L != nullptr ? L->score - (end_b(L) - static_cast<int>(f->startB)) : 0);
        s[2] = length + (D != nullptr ? D->score - (end_a(D) - static_cast<int>(f->startA)) : 0);
        const int k = which_max(3, s);
        LocalFragmentNode* from[3] = {strict, L, D};
        f->prev = from[k];
        f->score = s[k];
    } else {
        // Staircase: an entry holds the best closed fragment up to its endA key.
        const int e = end_a(f);
        const unsigned score = static_cast<unsigned>(f->score);
        const AVLnode<int>* g = Y_tree->search(e, avl_search::next_smaller);
        if (g == nullptr || score > score_of(g)) {
            for (AVLnode<int>* h = Y_tree->search(e, avl_search::equal_or_greater); h != nullptr && score_of(h) <= score;
                 h = Y_tree->search(e, avl_search::equal_or_greater))
                Y_tree->remove(h);
            Y_tree->insert(e, f);
        }
    }
    scan_X_subtree(node->right);
}

}  // namespace keldo
