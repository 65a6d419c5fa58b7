#include "align/lagan_alignment.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Runs = std::vector<std::pair<int, int>>;  // (kind, length) from the head

Runs runs_of(const FragmentChain& chain) {
    Runs runs;
    for (const FragmentNode* r = chain.head; r != nullptr; r = r->next) runs.emplace_back(r->type, r->length);
    return runs;
}

std::string random_dna(std::mt19937& rng, int length) {
    std::string s(length, 'A');
    for (char& c : s) c = "ACGT"[rng() % 4];
    return s;
}

// One aligner for the whole file: its global-alignment matrices are large.
LaganAlignment& aligner() {
    static LaganAlignment instance;
    return instance;
}

struct Anchor { unsigned startA, startB, length; };

// Anchors listed left to right, chained through `prev` as the chaining step leaves them.
void build_anchors(LocalFragmentChain& chain, const std::vector<Anchor>& anchors) {
    LocalFragmentNode* prev = nullptr;
    for (const Anchor& a : anchors) {
        auto* f = new LocalFragmentNode(a.startA, a.startB, a.length, nullptr);
        chain.insert(f);
        f->prev = prev;
        prev = f;
    }
    chain.best = prev;
}

struct Case {
    const char* name;
    int n, m;
    std::vector<Anchor> anchors;
    Runs head;         // the runs the anchors give, from the head
    int tailA, tailB;  // then the global alignment of a[tailA..n) with b[tailB..m); -1: none
};

TEST(LaganAlign, AnchorCases) {
    const Case cases[] = {
        {"whole-length anchor", 40, 40, {{0, 0, 40}}, {{BLK, 40}}, -1, -1},
        {"gap only in b", 30, 40, {{0, 0, 30}}, {{BLK, 30}, {INS, 10}}, -1, -1},
        {"stretch before the anchor in a only", 40, 30, {{10, 0, 30}}, {{DEL, 10}, {BLK, 30}}, -1, -1},
        {"gaps on both sides", 50, 45, {{0, 0, 30}}, {{BLK, 11}}, 11, 11},
        {"overlap in b", 70, 55, {{0, 0, 30}, {40, 25, 30}}, {{BLK, 25}, {DEL, 15}, {BLK, 30}}, -1, -1},
        {"overlap in both", 70, 55, {{0, 0, 30}, {25, 20, 30}}, {{BLK, 20}, {DEL, 5}, {BLK, 11}}, 36, 31},
        {"overlap in a only", 60, 60, {{0, 0, 25}, {20, 30, 25}}, {{BLK, 20}, {INS, 10}, {BLK, 6}}, 26, 36},
        {"stretch before the anchor in b only", 20, 27, {{0, 7, 20}}, {{INS, 7}, {BLK, 20}}, -1, -1},
        // Two anchors on one diagonal that overlap: the left one is shortened by the overlap.
        {"same-diagonal overlap", 50, 50, {{0, 0, 30}, {20, 20, 30}}, {{BLK, 20}, {BLK, 30}}, -1, -1},
        {"no anchor, a empty", 0, 5, {}, {{INS, 5}}, -1, -1},
        {"no anchor, b empty", 5, 0, {}, {{DEL, 5}}, -1, -1},
        {"no anchor, both empty", 0, 0, {}, {}, -1, -1},
        {"no anchor", 37, 52, {}, {}, 0, 0},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string a = random_dna(rng, c.n);
        const std::string b = random_dna(rng, c.m);
        LocalFragmentChain anchors;
        build_anchors(anchors, c.anchors);
        FragmentChain script;
        aligner().AlignAnchors(a.data(), b.data(), c.n, c.m, &anchors, &script);

        Runs expected = c.head;
        if (c.tailA >= 0) {
            FragmentChain tail;
            aligner().global->GlobalAlign(a.data() + c.tailA, b.data() + c.tailB, c.n - c.tailA,
                                          c.m - c.tailB, &tail);
            for (const auto& r : runs_of(tail)) expected.push_back(r);
        }
        EXPECT_EQ(runs_of(script), expected);
    }
}

TEST(LaganAlign, RunsInFrontOfAFilledChainStayBehind) {
    LocalFragmentChain anchors;
    build_anchors(anchors, {{0, 0, 30}});
    const std::string a(30, 'A');
    const std::string b(40, 'A');
    FragmentChain script;
    script.insert(POI, 3);
    aligner().AlignAnchors(a.data(), b.data(), 30, 40, &anchors, &script);
    EXPECT_EQ(runs_of(script), (Runs{{BLK, 30}, {INS, 10}, {POI, 3}}));
}

}  // namespace
