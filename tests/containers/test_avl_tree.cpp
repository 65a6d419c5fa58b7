#include "containers/avl_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace keldo;

namespace {

void* tag(std::intptr_t id) { return reinterpret_cast<void*>(id); }
std::intptr_t id_of(const AVLnode<int>* n) { return reinterpret_cast<std::intptr_t>(n->data); }

// In-order list of nodes, checking parent links, heights and balances on the way.
// Returns the subtree height.
int collect(const AVLnode<int>* n, const AVLnode<int>* parent, std::vector<const AVLnode<int>*>& out) {
    if (n == nullptr) return 0;
    EXPECT_EQ(n->parent, parent);
    const int hl = collect(n->left, n, out);
    out.push_back(n);
    const int hr = collect(n->right, n, out);
    EXPECT_EQ(n->height, std::max(hl, hr) + 1);
    EXPECT_EQ(n->balance, hl - hr);
    EXPECT_LE(std::abs(n->balance), 1);
    return n->height;
}

std::vector<const AVLnode<int>*> in_order(const AVLtree<int>& t) {
    std::vector<const AVLnode<int>*> out;
    EXPECT_EQ(t.header.right, nullptr);
    collect(t.header.left, &t.header, out);
    return out;
}

std::vector<int> keys_of(const AVLtree<int>& t) {
    std::vector<int> keys;
    for (const AVLnode<int>* n : in_order(t)) keys.push_back(n->key);
    return keys;
}

TEST(AVLtree, RotationsOnInsert) {
    struct Case { std::vector<int> keys; int root, left, right; };
    const Case cases[] = {
        {{1, 2, 3}, 2, 1, 3},  // single rotation to the left
        {{3, 2, 1}, 2, 1, 3},  // single rotation to the right
        {{3, 1, 2}, 2, 1, 3},  // double rotation
        {{1, 3, 2}, 2, 1, 3},  // double rotation
    };
    for (const Case& c : cases) {
        AVLtree<int> t;
        for (int k : c.keys) t.insert(k, nullptr);
        const AVLnode<int>* r = t.root();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->key, c.root);
        EXPECT_EQ(r->left->key, c.left);
        EXPECT_EQ(r->right->key, c.right);
        EXPECT_EQ(r->height, 2);
        EXPECT_EQ(r->left->height, 1);
        EXPECT_EQ(r->right->height, 1);
        EXPECT_EQ(r->balance, 0);
        EXPECT_EQ(r->left->balance, 0);
        EXPECT_EQ(r->right->balance, 0);
        in_order(t);
    }
}

TEST(AVLtree, EqualKeyGoesRightAndKeepsInsertionOrder) {
    AVLtree<int> t;
    t.insert(7, tag(1));
    t.insert(7, tag(2));
    ASSERT_NE(t.root()->right, nullptr);
    EXPECT_EQ(id_of(t.root()), 1);
    EXPECT_EQ(id_of(t.root()->right), 2);
    t.insert(7, tag(3));  // rotation: the middle entry becomes the root
    const auto nodes = in_order(t);
    ASSERT_EQ(nodes.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(id_of(nodes[i]), i + 1);
}

TEST(AVLtree, SearchModes) {
    AVLtree<int> t;
    for (int k : {10, 20, 30}) t.insert(k, nullptr);
    struct Case { int key, mode, expected; };  // expected 0: null
    const Case cases[] = {
        {20, 1, 30}, {20, 2, 10}, {20, 3, 20}, {20, 4, 20}, {20, 0, 20},
        {25, 3, 20}, {25, 4, 30}, {25, 0, 0},  {5, 2, 0},   {35, 1, 0},
        {5, 4, 10},  {35, 3, 30}, {5, 3, 0},   {35, 4, 0},  {20, 5, 0}, {20, -1, 0},
    };
    for (const Case& c : cases) {
        const AVLnode<int>* n = t.search(c.key, c.mode);
        if (c.expected == 0) {
            EXPECT_EQ(n, nullptr) << c.key << " mode " << c.mode;
        } else {
            ASSERT_NE(n, nullptr) << c.key << " mode " << c.mode;
            EXPECT_EQ(n->key, c.expected) << c.key << " mode " << c.mode;
        }
    }
    AVLtree<int> empty;
    for (int mode = 0; mode <= 4; ++mode) EXPECT_EQ(empty.search(1, mode), nullptr);
}

TEST(AVLtree, Remove) {
    AVLtree<int> single;
    single.insert(1, nullptr);
    single.remove(single.root());
    EXPECT_EQ(single.header.left, nullptr);
    single.remove(nullptr);

    // Root 20 has two children: the node object stays and takes its predecessor's entry.
    AVLtree<int> t;
    for (int k : {20, 10, 30, 5, 15, 40}) t.insert(k, tag(k));
    AVLnode<int>* root = t.root();
    ASSERT_EQ(root->key, 20);
    t.remove(root);
    EXPECT_EQ(t.root(), root);
    EXPECT_EQ(root->key, 15);
    EXPECT_EQ(id_of(root), 15);
    EXPECT_EQ(keys_of(t), (std::vector<int>{5, 10, 15, 30, 40}));
}

// Random inserts and removes against a plain sorted reference, with many equal keys.
TEST(AVLtree, RandomOperationsKeepInvariants) {
    std::mt19937 rng(12345);
    AVLtree<int> t;
    std::vector<std::pair<int, std::intptr_t>> ref;  // (key, insertion id) in in-order
    std::intptr_t next_id = 1;
    for (int step = 0; step < 4000; ++step) {
        const int key = static_cast<int>(rng() % 60);
        if (ref.size() < 5 || rng() % 3 != 0) {
            t.insert(key, tag(next_id));
            auto at = std::upper_bound(ref.begin(), ref.end(), key,
                                       [](int k, const auto& e) { return k < e.first; });
            ref.insert(at, {key, next_id++});
        } else {
            AVLnode<int>* n = t.search(key, 4);
            if (n == nullptr) continue;
            const int k = n->key;
            const std::intptr_t id = id_of(n);
            auto at = std::find(ref.begin(), ref.end(), std::make_pair(k, id));
            ASSERT_NE(at, ref.end());
            ref.erase(at);
            t.remove(n);
        }
        if (step % 50 != 0) continue;
        const auto nodes = in_order(t);
        ASSERT_EQ(nodes.size(), ref.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            ASSERT_EQ(nodes[i]->key, ref[i].first);
            ASSERT_EQ(id_of(nodes[i]), ref[i].second);
        }
        // Which entry each mode finds among equal keys.
        for (int q = -1; q <= 61; ++q) {
            const AVLnode<int>* lo = nullptr;  // in-order last with key < q
            const AVLnode<int>* hi = nullptr;  // in-order first with key > q
            bool present = false;
            for (const AVLnode<int>* n : nodes) {
                if (n->key < q) lo = n;
                if (n->key > q && hi == nullptr) hi = n;
                present = present || n->key == q;
            }
            EXPECT_EQ(t.search(q, 1), hi);
            EXPECT_EQ(t.search(q, 2), lo);
            for (int mode : {0, 3, 4}) {
                const AVLnode<int>* n = t.search(q, mode);
                if (!present) {
                    EXPECT_EQ(n, mode == 0 ? nullptr : mode == 3 ? lo : hi);
                    continue;
                }
                ASSERT_NE(n, nullptr);
                EXPECT_EQ(n->key, q);
                // The first node with key q on the path from the root: no ancestor holds q.
                for (const AVLnode<int>* a = n->parent; a != &t.header; a = a->parent)
                    EXPECT_NE(a->key, q);
            }
        }
    }
}

}  // namespace
