// The vector row of the long-stretch aligner against the plain row it replaces: every value
// must be the same, so the aligner splits and scripts exactly as before.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "align/affine_row.h"
#include "align/affine_row_fast.h"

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
    }
}
