#pragma once

#include "align/matrix.h"

// Height-balanced binary search tree mapping keys to untyped data pointers, with order
// queries. The tree hangs below a header node so that a rotation at the root is handled
// like a rotation anywhere else. Equal keys are allowed: a key equal to a node's key goes
// into that node's right subtree, so equal keys keep their insertion order in-order.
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
    ~AVLtree() { free_tree_from_node(header.left); }
    AVLtree(const AVLtree&) = delete;
    AVLtree& operator=(const AVLtree&) = delete;

    AVLnode<T>* root() const { return header.left; }

    void insert(T key, void* data) {
        AVLnode<T>* node = new AVLnode<T>(key, data);
        if (header.left == nullptr) {
            join(node, &header, 0);
            return;
        }
        AVLnode<T>* p = header.left;
        for (;;) {
            const int side = key >= p->key ? 1 : 0;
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

    // Order query walking down once from the root. Modes: 0 equal; 1 smallest greater;
    // 2 largest smaller; 3 equal, else largest smaller; 4 equal, else smallest greater.
    // Any other mode gives null.
    AVLnode<T>* search(T key, int mode) const {
        if (mode < 0 || mode > 4) return nullptr;
        AVLnode<T>* found = nullptr;
        AVLnode<T>* n = header.left;
        while (n != nullptr) {
            if (mode != 1 && mode != 2 && key == n->key) return n;
            switch (mode) {
            case 0:
                n = key < n->key ? n->left : n->right;
                break;
            case 1:
            case 4:
                if (n->key > key) {
                    found = n;
                    n = n->left;
                } else {
                    n = n->right;
                }
                break;
            default:  // 2 and 3
                if (n->key < key) {
                    found = n;
                    n = n->right;
                } else {
                    n = n->left;
                }
                break;
            }
        }
        return mode == 0 ? nullptr : found;
    }

    // Removes the entry held by `n`. With two children the node object stays and takes
    // its in-order predecessor's entry; the predecessor's node object is deleted.
    void remove(AVLnode<T>* n) {
        if (n == nullptr) return;
        AVLnode<T>* p;
        if (n->left == nullptr || n->right == nullptr) {
            AVLnode<T>* child = n->left != nullptr ? n->left : n->right;
            p = n->parent;
            join(child, p, side_of(n));
            delete n;
        } else {
            AVLnode<T>* q = n->left;
            while (q->right != nullptr) q = q->right;
            n->SetData(q->key, q->data);
            p = q->parent;
            join(q->left, p, side_of(q));
            delete q;
        }
        // Retrace up to the header; removal can need a rotation on every level.
        while (p != &header) {
            updated(p);
            if (p->balance > 1 || p->balance < -1) rotate(p->parent, side_of(p));
            p = p->parent;
        }
    }

    // Rebalances the child of `P` on `side` (0 left, 1 right).
    void rotate(AVLnode<T>* P, int side) {
        AVLnode<T>* C = side ? P->right : P->left;
        if (C->balance > 0) {
            AVLnode<T>* L = C->left;
            if (L->balance >= 0) {
                join(L, P, side);
                join(L->right, C, 0);
                join(C, L, 1);
                updated(C);
                updated(L);
            } else {
                AVLnode<T>* M = L->right;
                join(M, P, side);
                join(M->left, L, 1);
                join(M->right, C, 0);
                join(L, M, 0);
                join(C, M, 1);
                updated(C);
                updated(L);
                updated(M);
            }
        } else if (C->balance < 0) {
            AVLnode<T>* R = C->right;
            if (R->balance <= 0) {
                join(R, P, side);
                join(R->left, C, 1);
                join(C, R, 0);
                updated(C);
                updated(R);
            } else {
                AVLnode<T>* M = R->left;
                join(M, P, side);
                join(M->left, C, 1);
                join(M->right, R, 0);
                join(C, M, 0);
                join(R, M, 1);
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
        n->height = max(hl, hr) + 1;
        n->balance = hl - hr;
        return n->height != before;
    }

    // Makes `child` the left (side 0) or right (side 1) child of `parent`; either may be null.
    void join(AVLnode<T>* child, AVLnode<T>* parent, int side) {
        if (parent != nullptr) (side ? parent->right : parent->left) = child;
        if (child != nullptr) child->parent = parent;
    }

    // Deletes the subtree below and including `n` (recursion depth is the subtree height).
    void free_tree_from_node(AVLnode<T>* n) {
        if (n == nullptr) return;
        free_tree_from_node(n->left);
        free_tree_from_node(n->right);
        delete n;
    }

private:
    static int side_of(const AVLnode<T>* n) { return n->parent->right == n ? 1 : 0; }
};
