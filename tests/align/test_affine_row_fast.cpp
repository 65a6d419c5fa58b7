// The vector rows of the aligners against the plain rows they replace: every value must be
// the same, so the aligners split and script exactly as before.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "align/affine_row.h"
#include "align/affine_row_fast.h"
#include "align/linear_space_alignment.h"
#include "support/edit_script.h"

using namespace keldo;

namespace {

constexpr int unreachable = -(1 << 29);

struct Row {
    std::vector<int> best, del;
};

// A row above of plausible scores: ascending-ish values, with unreachable DEL cells mixed in.
Row RandomRowAbove(std::mt19937& rng, int m) {
    std::uniform_int_distribution<int> step(-7, 5), coin(0, 5);
    Row row{std::vector<int>(m + 1), std::vector<int>(m + 1)};
    int value = std::uniform_int_distribution<int>(-500, 500)(rng);
    for (int j = 0; j <= m; ++j) {
        value += step(rng);
        row.best[j] = value;
        row.del[j] = coin(rng) == 0 ? unreachable : value - coin(rng);
    }
    return row;
}

}  // namespace

TEST(AffineRowFast, SameValuesAsThePlainRow) {
    std::mt19937 rng(17);
    const std::string alphabets[] = {"ACGT", "AC", "ACGTNa", "A"};
    for (int round = 0; round < 3000; ++round) {
        const int m = round < 100 ? round % 40 : std::uniform_int_distribution<int>(0, 300)(rng);
        const std::string& alphabet = alphabets[round % 4];
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        std::string b;
        for (int j = 0; j < m; ++j) b += alphabet[pick(rng)];
        const char ai = alphabet[pick(rng)];
        const Row above = RandomRowAbove(rng, m);
        const int insAtZero = round % 3 == 0 ? unreachable : above.best[0] - 3;
        const int rowStart = above.best[0] - 6;

        std::vector<int> plainRow(m + 1), plainDel = above.del, fastRow(m + 1), fastDel = above.del;
        plainRow[0] = fastRow[0] = rowStart;
        // The aligner passes the DEL row as both the row above and the result: do the same.
        AffineRow<false>(above.best.data(), plainDel.data(), plainRow.data(), plainDel.data(), nullptr, insAtZero, ai,
                         b.data(), m);
        AffineRowFast(above.best.data(), fastDel.data(), fastRow.data(), fastDel.data(), insAtZero, ai, b.data(), m);
        ASSERT_EQ(fastRow, plainRow) << "round " << round << " m " << m;
        ASSERT_EQ(fastDel, plainDel) << "round " << round << " m " << m;

        // The variant of the stretches between anchors keeps every INS score as well.
        std::vector<int> plainIns(m + 1), storedRow(m + 1), storedDel(m + 1), storedIns(m + 1);
        plainRow[0] = storedRow[0] = rowStart;
        AffineRow<true>(above.best.data(), above.del.data(), plainRow.data(), plainDel.data(), plainIns.data(), insAtZero,
                        ai, b.data(), m);
        AffineRowFastStoringIns(above.best.data(), above.del.data(), storedRow.data(), storedDel.data(), storedIns.data(),
                                insAtZero, ai, b.data(), m);
        ASSERT_EQ(storedRow, plainRow) << "round " << round << " m " << m;
        ASSERT_EQ(std::vector<int>(storedDel.begin() + 1, storedDel.end()), std::vector<int>(plainDel.begin() + 1, plainDel.end()));
        ASSERT_EQ(std::vector<int>(storedIns.begin() + 1, storedIns.end()), std::vector<int>(plainIns.begin() + 1, plainIns.end()));
    }
}

// The whole long-stretch aligner with vector rows against its plain loops: the same script,
// run for run, on random and related pairs, with small and default full-matrix pieces.
TEST(AffineRowFast, SameScriptsAsThePlainAligner) {
    LinearSpaceAlignment vector, plain;
    plain.vectorRows = false;
    if (!vector.vectorRows) GTEST_SKIP() << "no vector unit on this processor";
    std::mt19937 rng(23);
    const long cutovers[] = {4, 100, 5000, LinearSpaceAlignment::defaultCutover};
    for (int round = 0; round < 400; ++round) {
        const std::string alphabet = round % 3 == 0 ? "ACGTN" : round % 3 == 1 ? "AC" : "ACGT";
        std::uniform_int_distribution<size_t> length(0, round < 380 ? 120 : 2500);
        std::string a, b;
        for (size_t k = length(rng); k > 0; --k) a += alphabet[rng() % alphabet.size()];
        if (round % 2 == 0) {
            b = a;  // related: a few changes, insertions and deletions
            for (int k = 0; k < 1 + static_cast<int>(b.size()) / 10 && !b.empty(); ++k) {
                const size_t at = rng() % b.size();
                if (k % 3 == 0) b[at] = alphabet[rng() % alphabet.size()];
                else if (k % 3 == 1) b.erase(at, 1 + rng() % 4);
                else b.insert(at, std::string(1 + rng() % 5, alphabet[rng() % alphabet.size()]));
            }
        } else {
            for (size_t k = length(rng); k > 0; --k) b += alphabet[rng() % alphabet.size()];
        }
        const long cutover = cutovers[round % 4];
        FragmentChain fast, slow;
        const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
        const int fastScore = vector.Align(a.data(), b.data(), n, m, &fast, cutover);
        const int slowScore = plain.Align(a.data(), b.data(), n, m, &slow, cutover);
        ASSERT_EQ(fastScore, slowScore) << a << " with " << b;
        ASSERT_EQ(edit_script::RunsOf(fast), edit_script::RunsOf(slow)) << a << " with " << b << " cut " << cutover;
    }
}
