#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "align/local_alignment.h"
#include "align/scoring.h"
#include "align/word_code.h"
#include "support/random_sequences.h"

using namespace keldo;

namespace {

using Fragment = std::tuple<unsigned, unsigned, unsigned>;  // startA, startB, length

std::vector<Fragment> FragmentsOf(const LocalFragmentChain& chain) {
    std::vector<Fragment> out;
    for (const LocalFragmentNode* f = chain.head; f != nullptr; f = f->next) out.emplace_back(f->startA, f->startB, f->length);
    return out;
}

std::vector<Fragment> Find(LocalAlignment& finder, const std::string& a, const std::string& b) {
    LocalFragmentChain chain;
    finder.LocalAlign(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &chain);
    finder.Reset();
    return FragmentsOf(chain);
}

std::vector<Fragment> Find(const std::string& a, const std::string& b) {
    LocalAlignment finder;
    return Find(finder, a, b);
}

std::set<std::string> Words(const std::string& s) {
    std::set<std::string> words;
    for (size_t i = 0; i + 8 <= s.size(); ++i) words.insert(s.substr(i, 8));
    return words;
}

// A random sequence over `alphabet` whose 8-letter words all differ from each other and
// from those of `avoid`.
std::string FreshSequence(std::mt19937& rng, size_t length, const std::string& alphabet, const std::string& avoid = "") {
    const std::set<std::string> taken = Words(avoid);
    for (;;) {
        const std::string s = random_sequence(rng, length, alphabet);
        const std::set<std::string> words = Words(s);
        bool clash = length >= 8 && words.size() != length - 7;
        for (const std::string& w : words) clash = clash || taken.count(w) > 0;
        if (!clash) return s;
    }
}

// The search done the plain way: every window of B against every position of A, each
// candidate tested against every fragment found so far.
std::vector<Fragment> PlainSearch(const std::string& a, const std::string& b, std::vector<Fragment> found = {}) {
    const size_t before = found.size();
    if (a.size() < 8 || b.size() < 8) return {};
    auto codes = [](const std::string& s) {
        std::vector<unsigned> out(s.size() - 7, 0);
        for (size_t p = 0; p < out.size(); ++p)
            for (size_t k = 0; k < 8; ++k) out[p] = out[p] * 4 + seeds::letter_value(s[p + k]);
        return out;
    };
    const std::vector<unsigned> codeA = codes(a), codeB = codes(b);
    for (size_t j = 0; j < codeB.size(); ++j) {
        for (size_t p = codeA.size(); p-- > 0;) {
            if (codeA[p] != codeB[j]) continue;
            bool inside = false;
            for (auto [fa, fb, fl] : found) inside = inside || (fa - fb == static_cast<unsigned>(p - j) && fa <= p && p < fa + fl);
            if (inside) continue;
            size_t length = 8;
            while (p + length < a.size() && j + length < b.size() && a[p + length] == b[j + length]) ++length;
            if (length >= static_cast<size_t>(seeds::threshold)) found.emplace_back(p, j, length);
        }
    }
    return {found.begin() + static_cast<long>(before), found.end()};
}

}  // namespace

TEST(LocalAlignment, LetterValuesAndRollingCodes) {
    const std::pair<char, int> values[] = {{'A', 0}, {'T', 1}, {'C', 2}, {'G', 3}, {'a', 0}, {'t', 0},
                                           {'N', 0}, {'-', 0}, {' ', 0}, {'\0', 0}};
    for (auto [letter, value] : values) EXPECT_EQ(seeds::letter_value(letter), static_cast<unsigned>(value)) << letter;

    EXPECT_EQ(seeds::word_code("AAAAAAAG"), 3u);
    EXPECT_EQ(seeds::word_code("GAAAAAAC"), 3u * seeds::coefficient + 2);
    EXPECT_EQ(seeds::next_word_code(0, 'A', 'G'), 3u);                                // AAAAAAAA -> AAAAAAAG
    EXPECT_EQ(seeds::next_word_code(seeds::word_code("GAAAAAAC"), 'G', 'T'), 2u * 4 + 1);  // -> AAAAAACT
    EXPECT_EQ(seeds::next_word_code(seeds::word_code("GCTAGCTA"), 'G', 'T'), seeds::word_code("CTAGCTAT"));
}

TEST(LocalAlignment, WorkedExamples) {
    std::mt19937 rng(1);
    const std::string same = FreshSequence(rng, 100, "ACGT");
    EXPECT_EQ(Find(same, same), (std::vector<Fragment>{{0, 0, 100}}));

    const std::string tail = FreshSequence(rng, 30, "CGT");
    EXPECT_EQ(Find("NNNNNNNN" + tail, "AAAAAAAA" + tail), (std::vector<Fragment>{{0, 0, 38}}));

    for (unsigned shared : {19u, 20u}) {
        const std::string stretch = FreshSequence(rng, shared, "ACGT");
        const std::string a = FreshSequence(rng, 30, "ACGT", stretch) + stretch + FreshSequence(rng, 30, "ACGT", stretch);
        std::string b;
        do {
            b = FreshSequence(rng, 25, "ACGT", a) + stretch + FreshSequence(rng, 35, "ACGT", a);
        } while (b[24] == a[29] || b[25 + shared] == a[30 + shared] || Words(b).size() != b.size() - 7);
        const std::vector<Fragment> expected =
            shared < 20 ? std::vector<Fragment>{} : std::vector<Fragment>{{30, 25, shared}};
        EXPECT_EQ(Find(a, b), expected) << shared;
    }
}

TEST(LocalAlignment, RepeatedWordsGiveCandidatesInDescendingPositionOfA) {
    std::mt19937 rng(2);
    const std::string word = FreshSequence(rng, 24, "ACGT");
    const std::string spacer = FreshSequence(rng, 10, "ACGT", word);
    const std::string a = word + spacer + word + "A";
    const std::string b = word;
    // Both copies in A match at startB 0, the later one first; the fragment of one
    // diagonal does not suppress the other; each ends where A or B ends.
    EXPECT_EQ(Find(a, b), (std::vector<Fragment>{{34, 0, 24}, {0, 0, 24}}));
}

TEST(LocalAlignment, ShortSequencesGiveNoFragment) {
    const std::string longer(40, 'A');
    for (const std::string shortOne : {"", "A", "ACGTACG"}) {
        EXPECT_TRUE(Find(shortOne, longer).empty());
        EXPECT_TRUE(Find(longer, shortOne).empty());
    }
}

TEST(LocalAlignment, TestHitNeedsTheSameDiagonalAndAStartInside) {
    const LocalFragmentNode found(10, 4, 20, nullptr);
    const struct {
        unsigned startA, startB;
        int expected;
    } cases[] = {{10, 4, 0}, {29, 23, 0}, {30, 24, 1}, {9, 3, 1}, {15, 4, 1}, {16, 10, 0}, {15, 10, 1}};
    for (const auto& c : cases) {
        const LocalFragmentNode candidate(c.startA, c.startB, 8, nullptr);
        EXPECT_EQ(LocalAlignment::TestHit(&found, &candidate), c.expected) << c.startA << "," << c.startB;
    }
}

// The diagonal index must give what the scan over all fragments gives, and one finder
// reused with Reset must behave like a new one.
TEST(LocalAlignment, SearchMatchesThePlainScan) {
    std::mt19937 rng(9);
    LocalAlignment finder;
    std::uniform_int_distribution<size_t> length(0, 300);
    std::uniform_real_distribution<double> chance(0, 1);
    const std::string alphabets[] = {"ACGT", "AC", "ACGTNacgt-", "AAAAAAAAC"};
    for (int round = 0; round < 200; ++round) {
        const std::string& alphabet = alphabets[round % 4];
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        const std::string a = random_sequence(rng, length(rng), alphabet);
        std::string b;
        for (char c : a) {
            const double r = chance(rng);
            if (r < 0.03) continue;
            b += r < 0.08 ? alphabet[pick(rng)] : c;
            if (r > 0.97) b += alphabet[pick(rng)];
        }
        if (round % 5 == 0) b += a;  // every word of A again, on other diagonals
        ASSERT_EQ(Find(finder, a, b), PlainSearch(a, b)) << a << " with " << b;
    }
}

TEST(LocalAlignment, FragmentsAlreadyInTheChainSuppressCandidates) {
    std::mt19937 rng(4);
    const std::string a = FreshSequence(rng, 60, "ACGT");
    const std::string b = a.substr(10);
    EXPECT_EQ(Find(a, b), (std::vector<Fragment>{{10, 0, 50}}));

    LocalAlignment finder;
    LocalFragmentChain chain;
    chain.add(10, 0, 25);
    finder.LocalAlign(a.data(), b.data(), 60, 50, &chain);
    finder.Reset();
    // The first window past the fragment that was there starts a new one.
    EXPECT_EQ(FragmentsOf(chain), (std::vector<Fragment>{{10, 0, 25}, {35, 25, 25}}));
    EXPECT_EQ(PlainSearch(a, b, {{10, 0, 25}}), (std::vector<Fragment>{{35, 25, 25}}));
}

TEST(LocalFragmentChain, PrintListsFoundOrderOrTheBestChainBackwards) {
    LocalFragmentChain chain;
    LocalFragmentNode* first = chain.add(0, 5, 20);
    LocalFragmentNode* second = chain.add(40, 30, 25);
    second->prev = first;
    chain.best = second;

    testing::internal::CaptureStdout();
    chain.print(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " A: from 0 to 19 B: from 5 to 24 length: 20\n A: from 40 to 64 B: from 30 to 54 length: 25\n");
    testing::internal::CaptureStdout();
    chain.print(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " A: from 40 to 64 B: from 30 to 54 length: 25\n A: from 0 to 19 B: from 5 to 24 length: 20\n");
}

TEST(LocalAlignment, SequenceLongerThanThePoolIsIndexedWhole) {
    std::mt19937 rng(12);
    const std::string a = random_sequence(rng, LocalAlignment::poolPositions + 5000);
    const std::string b = a.substr(a.size() - 300, 100);
    LocalAlignment finder;
    EXPECT_EQ(Find(finder, a, b), (std::vector<Fragment>{{static_cast<unsigned>(a.size() - 300), 0, 100}}));
    EXPECT_EQ(Find(finder, b, b), (std::vector<Fragment>{{0, 0, 100}}));
}

// The word index of A is kept between searches while A is unchanged: a search with the
// same A, with A changed in place at the same address, or with a shorter or longer A must
// each give what a plain search gives.
TEST(LocalAlignment, ReusedIndexFollowsChangesOfA) {
    std::mt19937 rng(21);
    auto random_text = [&](size_t length) { return random_sequence(rng, length); };
    std::string a = random_text(400);
    const std::string b = a.substr(50, 300) + random_text(30) + a.substr(100, 200);
    LocalAlignment finder;
    const std::string only_in_b = b.substr(300, 30);
    const std::pair<const char*, std::function<void(std::string&)>> steps[] = {
        {"first search", [](std::string&) {}},
        {"same A again", [](std::string&) {}},
        {"a stretch of B written over A in place", [&](std::string& s) { s.replace(10, 30, only_in_b); }},
        {"A shortened", [](std::string& s) { s.resize(250); }},
        {"A lengthened", [](std::string& s) { s += s.substr(0, 150); }},
    };
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change(a);
        EXPECT_EQ(Find(finder, a, b), PlainSearch(a, b));
    }
}

// Inputs where most words of A share one code (lower case, N runs, mixed case, low-complexity
// repeats) make the finder look candidates up by their whole seed key instead of scanning the
// word bucket, and keys that occur twice in A keep it from passing over windows inside a found
// fragment; the fragments, their lengths and their order must stay those of the plain scan,
// also near the ends of A and B, for lengths around a word and a fragment, with fragments
// already in the chain, and with the key index reused for a second B.
TEST(LocalAlignment, FrequentWordsGiveThePlainScanFragments) {
    std::mt19937 rng(33);
    std::uniform_real_distribution<double> chance(0, 1);
    auto draw = [&](size_t length, const std::string& alphabet) { return random_sequence(rng, length, alphabet); };
    auto mutate = [&](const std::string& s, const std::string& alphabet, double rate) {
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        std::string out;
        for (char c : s) {
            const double r = chance(rng);
            if (r < rate / 3) continue;
            out += r < rate ? alphabet[pick(rng)] : c;
            if (r > 1 - rate / 3) out += alphabet[pick(rng)];
        }
        return out;
    };
    auto withRuns = [&](std::string s, char letter) {
        std::uniform_int_distribution<size_t> runLength(5, 100);
        for (int runs = 0; runs < 2 && !s.empty(); ++runs) {
            const size_t at = std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng);
            s.replace(at, std::min(runLength(rng), s.size() - at), std::string(runLength(rng), letter));
        }
        return s;
    };
    const struct {
        const char* what;
        std::function<std::string(size_t)> makeA;
        std::string alphabet;  // of the changes made in B
    } kinds[] = {
        {"lower case", [&](size_t n) { return draw(n, "acgt"); }, "acgt"},
        {"mixed case", [&](size_t n) { return draw(n, "ACGTacgt"); }, "ACGTacgt"},
        {"N runs", [&](size_t n) { return withRuns(draw(n, "ACGT"), 'N'); }, "ACGTN"},
        {"AT repeat",
         [&](size_t n) {
             std::string s = draw(n / 3, "ACGT");
             while (s.size() < n) s += "AT";
             return s.substr(0, n) + draw(n / 3, "ACGT");
         },
         "AT"},
        {"A runs", [&](size_t n) { return withRuns(draw(n, "ACGT"), 'A'); }, "ACGT"},
        {"random", [&](size_t n) { return draw(n, "ACGT"); }, "ACGT"},
        {"a stretch of 30 twice",
         [&](size_t n) {
             std::string s = draw(n, "ACGT");
             return s + s.substr(n / 3, 30) + draw(n / 4, "ACGT");
         },
         "ACGT"},
        {"lower case and symbols", [&](size_t n) { return draw(n, "acgtn-N"); }, "acgtn-N"},
    };
    const size_t shortLengths[] = {7, 8, 9, 19, 20, 21, 22, 28};
    LocalAlignment finder;
    for (int round = 0; round < 98; ++round) {
        const auto& kind = kinds[round % std::size(kinds)];
        SCOPED_TRACE(std::string(kind.what) + ", round " + std::to_string(round));
        const std::string a = kind.makeA(std::uniform_int_distribution<size_t>(80, 240)(rng));
        std::string b = mutate(a, kind.alphabet, 0.06);
        if (round % 3 == 0) b = kind.makeA(b.size()) + b;  // the same words on other diagonals
        if (round % 4 == 1) b = b.substr(0, shortLengths[round / 4 % std::size(shortLengths)]);
        if (round % 4 == 3) b = b.substr(b.size() - std::min(b.size(), shortLengths[round / 4 % std::size(shortLengths)]));
        ASSERT_EQ(Find(finder, a, b), PlainSearch(a, b)) << a << " with " << b;
        // A short A against the long B, and the same A again with another B.
        const std::string shortA = a.substr(0, shortLengths[round % std::size(shortLengths)]);
        ASSERT_EQ(Find(finder, shortA, a), PlainSearch(shortA, a));
        const std::string otherB = mutate(a, kind.alphabet, 0.12);
        ASSERT_EQ(Find(finder, a, otherB), PlainSearch(a, otherB));
        ASSERT_EQ(Find(finder, a, b), PlainSearch(a, b));

        if (round % 7 != 0 || b.size() < 40) continue;
        LocalFragmentChain chain;  // fragments already there take the scan over the chain
        chain.add(5, 5, 30);
        finder.LocalAlign(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &chain);
        finder.Reset();
        std::vector<Fragment> expected{{5, 5, 30}};
        for (const Fragment& f : PlainSearch(a, b, {{5, 5, 30}})) expected.push_back(f);
        ASSERT_EQ(FragmentsOf(chain), expected);
    }
}
