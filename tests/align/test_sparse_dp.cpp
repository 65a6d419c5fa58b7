#include "align/sparse_dp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace keldo;

namespace {

struct Frag { unsigned startA, startB, length; };

// Builds a fragment list in the given order; index i is the i-th fragment.
std::vector<LocalFragmentNode*> build(LocalFragmentChain& chain, const std::vector<Frag>& frags) {
    std::vector<LocalFragmentNode*> nodes;
    for (const Frag& f : frags) {
        nodes.push_back(chain.add(f.startA, f.startB, f.length));
    }
    return nodes;
}

int index_of(const std::vector<LocalFragmentNode*>& nodes, const LocalFragmentNode* f) {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == f) return static_cast<int>(i);
    return -1;  // null
}

TEST(Twoints, EventOrder) {
    struct Case { Twoints first, second; };  // `first` comes strictly before `second`
    const Case cases[] = {
        {{3, 0, true}, {4, 9, true}},   // sweep coordinate ascending
        {{3, 9, true}, {3, 2, true}},   // then the other coordinate descending
        {{3, 0, true}, {3, 9, false}},  // every start at a coordinate before every end there
        {{3, 0, false}, {4, 9, true}},  // an end at c before a start at c + 1
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.first < c.second);
        EXPECT_TRUE(c.second > c.first);
        EXPECT_TRUE(c.second >= c.first);
        EXPECT_TRUE(c.first <= c.second);
        EXPECT_FALSE(c.first >= c.second);
        EXPECT_FALSE(c.first == c.second);
    }
    const Twoints start(5, 7, true), end(5, 7, false);
    EXPECT_EQ(start.x, 10);
    EXPECT_EQ(start.y, 14);
    EXPECT_EQ(end.x, 11);
    EXPECT_EQ(end.y, 15);
    EXPECT_TRUE(Twoints(5, 7, true) == start && start >= start && start <= start);
}

TEST(SparseDP, EmptyChainHasNoBest) {
    LocalFragmentChain chain;
    chain.best = reinterpret_cast<LocalFragmentNode*>(&chain);  // must be overwritten
    SparseDynamicProgramming sparse;
    sparse.sparse_DP(&chain);
    EXPECT_EQ(chain.best, nullptr);
}

// Per fragment: expected score, prev, vis_left and vis_down as indexes (-1 for null).
struct Expect { int score, prev, vis_left, vis_down; };
struct Case {
    const char* name;
    std::vector<Frag> frags;
    std::vector<Expect> expect;
    int best;
};

TEST(SparseDP, WorkedChains) {
    const Case cases[] = {
        {"single", {{5, 7, 20}}, {{20, -1, -1, -1}}, 0},
        {"strict", {{0, 0, 20}, {30, 30, 20}}, {{20, -1, -1, -1}, {40, 0, -1, -1}}, 1},
        {"from the left", {{0, 0, 30}, {25, 20, 30}}, {{30, -1, -1, -1}, {51, 0, 0, -1}}, 1},
        {"from below", {{0, 0, 30}, {20, 25, 30}}, {{30, -1, -1, -1}, {51, 0, -1, 0}}, 1},
        {"crossing pair: smaller endA wins the tie", {{0, 50, 20}, {50, 0, 20}},
         {{20, -1, -1, -1}, {20, -1, -1, -1}}, 0},
        {"crossing pair listed the other way", {{50, 0, 20}, {0, 50, 20}},
         {{20, -1, -1, -1}, {20, -1, -1, -1}}, 1},
        {"below beats nothing, strict pair is best", {{0, 0, 20}, {30, 30, 20}, {10, 60, 25}},
         {{20, -1, -1, -1}, {40, 0, -1, -1}, {36, 0, -1, 0}}, 1},
        // Same endA and same score: the fragment closed later in B replaces the earlier one.
        {"equal score under one endA", {{0, 0, 50}, {60, 60, 20}, {60, 100, 20}},
         {{50, -1, -1, -1}, {70, 0, -1, -1}, {70, 0, -1, -1}}, 2},
        // S0 = S1 = S2 = 61: the strict predecessor wins the tie.
        {"tie: strict first", {{55, 55, 41}, {0, 60, 50}, {60, 0, 50}, {100, 100, 20}},
         {{41, -1, -1, -1}, {50, -1, -1, -1}, {50, -1, -1, -1}, {61, 0, 1, 2}}, 3},
        // S1 = S2 = 61: the fragment on the left wins over the one below.
        {"tie: left before below", {{0, 60, 50}, {60, 0, 50}, {100, 100, 20}},
         {{50, -1, -1, -1}, {50, -1, -1, -1}, {61, 0, 0, 1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalFragmentChain chain;
        const auto nodes = build(chain, c.frags);
        SparseDynamicProgramming sparse;
        sparse.sparse_DP(&chain);
        for (size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE(i);
            const Frag& f = c.frags[i];
            EXPECT_EQ(nodes[i]->startA, f.startA);
            EXPECT_EQ(nodes[i]->startB, f.startB);
            EXPECT_EQ(nodes[i]->length, f.length);
            EXPECT_EQ(nodes[i]->score, c.expect[i].score);
            EXPECT_EQ(index_of(nodes, nodes[i]->prev), c.expect[i].prev);
            EXPECT_EQ(index_of(nodes, nodes[i]->vis_left), c.expect[i].vis_left);
            EXPECT_EQ(index_of(nodes, nodes[i]->vis_down), c.expect[i].vis_down);
        }
        EXPECT_EQ(index_of(nodes, chain.best), c.best);
        // List order is untouched.
        const LocalFragmentNode* f = chain.head;
        for (LocalFragmentNode* n : nodes) {
            EXPECT_EQ(f, n);
            f = f->next;
        }
    }
}

int end_a(const LocalFragmentNode* f) { return static_cast<int>(f->startA + f->length) - 1; }
int end_b(const LocalFragmentNode* f) { return static_cast<int>(f->startB + f->length) - 1; }
int diag(const LocalFragmentNode* f) { return static_cast<int>(f->startA) - static_cast<int>(f->startB); }

// Random fragments (no two overlapping on one diagonal): every chain link is one of the
// three allowed kinds, every score follows from its link, no score beats the best, and
// the strict term is the best over all fragments strictly before.
TEST(SparseDP, RandomFragmentsChainConsistently) {
    std::mt19937 rng(31);
    for (int round = 0; round < 40; ++round) {
        std::vector<Frag> frags;
        const int count = 5 + static_cast<int>(rng() % 150);
        while (static_cast<int>(frags.size()) < count) {
            const Frag f{static_cast<unsigned>(rng() % 600), static_cast<unsigned>(rng() % 600),
                         20 + static_cast<unsigned>(rng() % 40)};
            bool clash = false;
            for (const Frag& g : frags) {
                const bool same_diag = int(g.startA) - int(g.startB) == int(f.startA) - int(f.startB);
                clash = clash || (same_diag && g.startA < f.startA + f.length && f.startA < g.startA + g.length);
            }
            if (!clash) frags.push_back(f);
        }
        LocalFragmentChain chain;
        const auto nodes = build(chain, frags);
        SparseDynamicProgramming sparse;
        sparse.sparse_DP(&chain);
        ASSERT_NE(chain.best, nullptr);
        for (const LocalFragmentNode* f : nodes) {
            const int len = static_cast<int>(f->length);
            int best_strict = 0;
            for (const LocalFragmentNode* g : nodes)
                if (end_a(g) < int(f->startA) && end_b(g) < int(f->startB)) best_strict = std::max(best_strict, g->score);
            EXPECT_GE(f->score, len + best_strict);
            EXPECT_LE(f->score, chain.best->score);
            const LocalFragmentNode* g = f->prev;
            if (g == nullptr) {
                EXPECT_EQ(f->score, len);
                continue;
            }
            if (end_a(g) < int(f->startA) && end_b(g) < int(f->startB)) {
                EXPECT_EQ(f->score, len + g->score);
            } else if (g == f->vis_left) {
                EXPECT_TRUE(g->startB < f->startB && int(f->startB) <= end_b(g) && diag(g) < diag(f));
                EXPECT_EQ(f->score, len + g->score - (end_b(g) - int(f->startB)));
            } else {
                EXPECT_EQ(g, f->vis_down);
                EXPECT_TRUE(g->startA < f->startA && int(f->startA) <= end_a(g) && diag(g) > diag(f));
                EXPECT_EQ(f->score, len + g->score - (end_a(g) - int(f->startA)));
            }
        }
    }
}

}  // namespace
