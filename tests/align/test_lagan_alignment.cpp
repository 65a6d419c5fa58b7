#include "align/lagan_alignment.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/fasta_records.h"
#include "support/random_sequences.h"

using namespace keldo;

namespace {

using Runs = std::vector<std::pair<int, int>>;  // (kind, length) from the head

Runs runs_of(const FragmentChain& chain) {
    Runs runs;
    for (const FragmentNode* r = chain.head; r != nullptr; r = r->next) runs.emplace_back(r->type, r->length);
    return runs;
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
        LocalFragmentNode* f = chain.add(a.startA, a.startB, a.length);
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
        const std::string a = random_sequence(rng, c.n);
        const std::string b = random_sequence(rng, c.m);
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

// Seed letter values: C, G and T are themselves, every other byte counts as A.
int letter_value(char c) { return c == 'C' ? 1 : c == 'G' ? 2 : c == 'T' ? 3 : 0; }

// The script accounts for every letter of a and b exactly once, in order, and its
// columns pair the letters sensibly: POI columns differ, BLK columns agree (anchors
// compare letters through their seed values).
void expect_complete_script(const std::string& a, const std::string& b, const FragmentChain& script) {
    size_t i = 0, j = 0;
    int bad_columns = 0;
    for (const FragmentNode* r = script.head; r != nullptr; r = r->next) {
        ASSERT_GE(r->type, POI);
        ASSERT_LE(r->type, BLK);
        ASSERT_GT(r->length, 0);
        const size_t len = static_cast<size_t>(r->length);
        if (r->type != INS) {
            ASSERT_LE(i + len, a.size());
        }
        if (r->type != DEL) {
            ASSERT_LE(j + len, b.size());
        }
        for (size_t k = 0; k < len && (r->type == POI || r->type == BLK); ++k) {
            const char x = a[i + k], y = b[j + k];
            if (r->type == POI ? x == y : letter_value(x) != letter_value(y)) ++bad_columns;
        }
        if (r->type != INS) i += len;
        if (r->type != DEL) j += len;
    }
    EXPECT_EQ(i, a.size());
    EXPECT_EQ(j, b.size());
    EXPECT_EQ(bad_columns, 0);
}

const std::string& reference() {
    static const std::string rcrs = read_fasta_texts(KELDO_SOURCE_DIR "/examples/rCRS.fasta").at(0);
    return rcrs;
}

// A relative of `from`: substitutions, short and long insertions and deletions, N runs.
std::string mutate(std::mt19937& rng, const std::string& from) {
    std::string out;
    out.reserve(from.size() + 4000);
    auto chance = [&](int per_million) { return static_cast<int>(rng() % 1000000) < per_million; };
    for (size_t i = 0; i < from.size(); ++i) {
        if (chance(300)) {  // long deletion
            i += 50 + rng() % 1500;
            continue;
        }
        if (chance(300)) out += random_sequence(rng, 50 + static_cast<int>(rng() % 1500));  // long insertion
        if (chance(200)) {  // run of N replacing letters
            const size_t len = 20 + rng() % 800;
            out.append(len, 'N');
            i += len;
            continue;
        }
        if (chance(3000)) out += random_sequence(rng, 1 + static_cast<int>(rng() % 6));  // short insertion
        if (chance(3000)) {  // short deletion
            i += rng() % 6;
            continue;
        }
        out += chance(8000) ? "ACGT"[rng() % 4] : from[i];
    }
    return out;
}

void align_and_check(const std::string& a, const std::string& b) {
    FragmentChain script;
    aligner().LaganAlign(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &script);
    expect_complete_script(a, b, script);
}

TEST(LaganAlign, RandomRelativesGiveCompleteScripts) {
    std::mt19937 rng(2024);
    const std::string& rcrs = reference();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const std::string b = mutate(rng, rcrs);
        align_and_check(rcrs, b);
        align_and_check(b, rcrs);
    }
}

TEST(LaganAlign, HardInputsGiveCompleteScripts) {
    std::mt19937 rng(99);
    const std::string& rcrs = reference();
    const std::string noisy = mutate(rng, rcrs);
    struct Case { const char* name; std::string a, b; };
    const Case cases[] = {
        {"partial genome", rcrs, rcrs.substr(5000, 4000)},
        {"genome against its middle part", rcrs.substr(6000, 5000), noisy},
        {"unrelated sequences beyond one matrix", random_sequence(rng, 3100), random_sequence(rng, 3300)},
        {"long N run", rcrs, rcrs.substr(0, 4000) + std::string(3200, 'N') + rcrs.substr(7200)},
        {"only N", std::string(300, 'N'), std::string(280, 'N')},
        {"shorter than a seed word", "ACGTAC", "ACGA"},
        {"one letter each", "A", "C"},
        {"first empty", "", "ACGTACGTAC"},
        {"second empty", rcrs.substr(0, 50), ""},
        {"both empty", "", ""},
        {"lower case", "acgtacgtacgtacgtacgtacgtacgtaaaccc", "acgtacgtacgtacgtacgtacgtacgtaaaccc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        align_and_check(c.a, c.b);
    }
}

TEST(LaganAlign, ExampleGenomesAgainstTheReference) {
    const auto genomes = read_fasta_texts(KELDO_SOURCE_DIR "/examples/global-genbank-45.fasta");
    ASSERT_EQ(genomes.size(), 45u);
    for (size_t k = 0; k < genomes.size(); ++k) {
        SCOPED_TRACE(k);
        align_and_check(reference(), genomes[k]);
    }
}

}  // namespace

// A sequence without a base (N and ambiguity codes only) is scripted without the quadratic
// alignment: the script is the one the end-to-end alignment gives such a pair (the length
// difference as one gap at the start), equal letters of the two as blocks.
TEST(LaganAlign, SequenceWithoutBasesIsScriptedAtOnce) {
    std::mt19937 random(5);
    for (const auto& [n, m] : std::vector<std::pair<int, int>>{{1, 1}, {40, 40}, {40, 100}, {100, 40}, {2999, 2000}, {7, 2990}}) {
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(m));
        std::string a(static_cast<std::size_t>(n), 'A');
        for (char& c : a) c = "ACGT"[random() % 4];
        std::string b(static_cast<std::size_t>(m), 'N');
        for (std::size_t j = 0; j < b.size(); j += 7) b[j] = "NRYKMSW"[random() % 7];
        FragmentChain fast, full;
        aligner().LaganAlign(a.c_str(), b.c_str(), n, m, &fast);
        aligner().global->GlobalAlign(a.c_str(), b.c_str(), n, m, &full);
        EXPECT_EQ(runs_of(fast), runs_of(full));
        EXPECT_EQ(aligner().anchoredLetters, 0);
    }
    // A genome of N against a root of the same length, and letters the root shares.
    const std::string root = "ACGTNNACGT";
    FragmentChain chain;
    aligner().LaganAlign(root.c_str(), "NNNNNNNNNNNN", 10, 12, &chain);
    EXPECT_EQ(runs_of(chain), (Runs{{INS, 2}, {POI, 4}, {BLK, 2}, {POI, 4}}));
    FragmentChain empty;
    aligner().LaganAlign(root.c_str(), "", 10, 0, &empty);
    EXPECT_EQ(runs_of(empty), (Runs{{DEL, 10}}));
}
