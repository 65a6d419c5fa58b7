#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace keldo {

// Height-balanced binary search tree mapping keys to untyped data pointers, with order
// queries. The tree hangs below a header node so that a rotation at the root is handled
// like a rotation anywhere else. Equal keys are allowed: a key equal to a node's key goes
// into that node's right subtree, so equal keys keep their insertion order in-order.
// Modes of AVLtree::search.
namespace avl_search {
inline constexpr int equal = 0;
inline constexpr int next_greater = 1;      // smallest key greater than the one asked
inline constexpr int next_smaller = 2;      // largest key smaller than the one asked
inline constexpr int equal_or_smaller = 3;  // equal, else the largest smaller
inline constexpr int equal_or_greater = 4;  // equal, else the smallest greater
}  // namespace avl_search

// Sides of a child below its parent.
namespace avl_side {
inline constexpr int left = 0;
inline constexpr int right = 1;
}  // namespace avl_side

template <class T>
class AVLnode {
public:
    T key{};
    void* data = nullptr;       // payload; never read nor owned by the tree
    AVLnode* parent = nullptr;  // the root's parent is the tree's header
    AVLnode* left = nullptr;    // keys smaller than `key`
    AVLnode* right = nullptr;   // keys greater than or equal to `key`
    int height = 1;             // nodes on the longest downward path; 1 for a leaf
    int balance = 0;            // left height minus right height

    AVLnode() = default;
    AVLnode(T key, void* data) : key(key), data(data) {}

    void SetData(T k, void* d) {
        key = k;
        data = d;
    }
};

template <class T>
class AVLtree {
public:
    AVLnode<T> header;  // its left child is the root; its right link stays null

    AVLtree() = default;
    AVLtree(const AVLtree&) = delete;
    AVLtree& operator=(const AVLtree&) = delete;

    AVLnode<T>* root() const { return header.left; }

    void insert(T key, void* data) {
        AVLnode<T>* node = new_node(key, data);
        if (header.left == nullptr) {
            join(node, &header, avl_side::left);
            return;
        }
        AVLnode<T>* p = header.left;
        for (;;) {
            const int side = key >= p->key ? avl_side::right : avl_side::left;
            AVLnode<T>* next = side ? p->right : p->left;
            if (next == nullptr) {
                join(node, p, side);
                break;
            }
            p = next;
        }
        // Retrace: stop once a height is unchanged or after one rotation.
        while (p != &header) {
            if (!updated(p)) return;
            if (p->balance > 1 || p->balance < -1) {
                rotate(p->parent, side_of(p));
                return;
            }
            p = p->parent;
        }
    }

    // Order query walking down once from the root; `mode` is one of avl_search. Any other
    // mode gives null.
    AVLnode<T>* search(T key, int mode) const {
        using namespace avl_search;
        if (mode < equal || mode > equal_or_greater) return nullptr;
        AVLnode<T>* found = nullptr;
        AVLnode<T>* n = header.left;
        while (n != nullptr) {
            if (mode != next_greater && mode != next_smaller && key == n->key) return n;
            switch (mode) {
            case equal:
                n = key < n->key ? n->left : n->right;
                break;
            case next_greater:
            case equal_or_greater:
                if (n->key > key) {
                    found = n;
                    n = n->left;
                } else {
                    n = n->right;
                }
                break;
            default:  // next_smaller and equal_or_smaller
                if (n->key < key) {
                    found = n;
                    n = n->right;
                } else {
                    n = n->left;
                }
                break;
            }
        }
        return mode == equal ? nullptr : found;
    }

    // Removes the entry held by `n`. With two children the node object stays and takes
    // its in-order predecessor's entry; the predecessor's node object is released for reuse.
    void remove(AVLnode<T>* n) {
        if (n == nullptr) return;
        AVLnode<T>* p;
        if (n->left == nullptr || n->right == nullptr) {
            AVLnode<T>* child = n->left != nullptr ? n->left : n->right;
            p = n->parent;
            join(child, p, side_of(n));
            release(n);
        } else {
            AVLnode<T>* q = n->left;
            while (q->right != nullptr) q = q->right;
            n->SetData(q->key, q->data);
            p = q->parent;
            join(q->left, p, side_of(q));
            release(q);
        }
        // Retrace up to the header; removal can need a rotation on every level.
        while (p != &header) {
            updated(p);
            if (p->balance > 1 || p->balance < -1) rotate(p->parent, side_of(p));
            p = p->parent;
        }
    }

    // Rebalances the child of `P` on `side` (an avl_side).
    void rotate(AVLnode<T>* P, int side) {
        AVLnode<T>* C = side ? P->right : P->left;
        if (C->balance > 0) {
            AVLnode<T>* L = C->left;
            if (L->balance >= 0) {
                join(L, P, side);
                join(L->right, C, avl_side::left);
                join(C, L, avl_side::right);
                updated(C);
                updated(L);
            } else {
                AVLnode<T>* M = L->right;
                join(M, P, side);
                join(M->left, L, avl_side::right);
                join(M->right, C, avl_side::left);
                join(L, M, avl_side::left);
                join(C, M, avl_side::right);
                updated(C);
                updated(L);
                updated(M);
            }
        } else if (C->balance < 0) {
            AVLnode<T>* R = C->right;
            if (R->balance <= 0) {
                join(R, P, side);
                join(R->left, C, avl_side::right);
                join(C, R, avl_side::left);
                updated(C);
                updated(R);
            } else {
                AVLnode<T>* M = R->left;
                join(M, P, side);
                join(M->left, C, avl_side::right);
                join(M->right, R, avl_side::left);
                join(C, M, avl_side::left);
                join(R, M, avl_side::right);
                updated(C);
                updated(R);
                updated(M);
            }
        }
    }

    // Recomputes height and balance from the children; true when the height changed.
    bool updated(AVLnode<T>* n) {
        const int hl = n->left != nullptr ? n->left->height : 0;
        const int hr = n->right != nullptr ? n->right->height : 0;
        const int before = n->height;
        n->height = std::max(hl, hr) + 1;
        n->balance = hl - hr;
        return n->height != before;
    }

    // Makes `child` the child of `parent` on `side` (an avl_side); either may be null.
    void join(AVLnode<T>* child, AVLnode<T>* parent, int side) {
        if (parent != nullptr) (side ? parent->right : parent->left) = child;
        if (child != nullptr) child->parent = parent;
    }

private:
    // Nodes come from blocks the tree owns, each twice the size of the one before, and removed
    // nodes are reused: a tree of n entries costs a few allocations instead of n.
    std::vector<std::unique_ptr<AVLnode<T>[]>> blocks_;
    std::size_t last_block_size_ = 0;
    std::size_t used_in_last_block_ = 0;
    AVLnode<T>* free_nodes_ = nullptr;  // removed nodes, linked through `left`

    AVLnode<T>* new_node(T key, void* data) {
        AVLnode<T>* node = free_nodes_;
        if (node != nullptr) {
            free_nodes_ = node->left;
        } else {
            if (used_in_last_block_ == last_block_size_) {
                last_block_size_ = std::max<std::size_t>(16, 2 * last_block_size_);
                blocks_.push_back(std::make_unique<AVLnode<T>[]>(last_block_size_));
                used_in_last_block_ = 0;
            }
            node = &blocks_.back()[used_in_last_block_++];
        }
        *node = AVLnode<T>(key, data);
        return node;
    }

    void release(AVLnode<T>* node) {
        node->left = free_nodes_;
        free_nodes_ = node;
    }

    static int side_of(const AVLnode<T>* n) { return n->parent->right == n ? avl_side::right : avl_side::left; }
};

}  // namespace keldo
