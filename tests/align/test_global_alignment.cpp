#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "align/global_alignment.h"
#include "align/linear_space_alignment.h"
#include "align/which_max.h"
#include "align/scoring.h"
#include "support/edit_script.h"
#include "support/random_sequences.h"

using namespace keldo;

using namespace scoring;
using edit_script::Runs;
using edit_script::RunsOf;
using edit_script::ScoreOf;

namespace {

::testing::AssertionResult IsCompleteScript(const std::string& a, const std::string& b, const Runs& runs) {
    const std::string fault = edit_script::ScriptFault(a, b, runs);
    if (fault.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fault;
}

// One aligner for the whole file: its matrices are large.
GlobalAlignment& Aligner() {
    static GlobalAlignment aligner;
    return aligner;
}

Runs Align(const std::string& a, const std::string& b) {
    FragmentChain chain;
    Aligner().GlobalAlign(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &chain);
    return RunsOf(chain);
}

// Best affine score of a against b over every alignment, from full matrices.
long OptimalScore(const std::string& a, const std::string& b) {
    const long none = -1000000;
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<long>> best(n + 1, std::vector<long>(m + 1, none)), del = best, ins = best;
    best[0][0] = 0;
    for (size_t i = 0; i <= n; ++i) {
        for (size_t j = 0; j <= m; ++j) {
            if (i > 0) del[i][j] = std::max(del[i - 1][j] + gapc, best[i - 1][j] + gaps);
            if (j > 0) ins[i][j] = std::max(ins[i][j - 1] + gapc, best[i][j - 1] + gaps);
            if (i > 0 && j > 0) best[i][j] = best[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? match : mismatch);
            if (i > 0 || j > 0) best[i][j] = std::max({best[i][j], del[i][j], ins[i][j]});
        }
    }
    return best[n][m];
}

// The same optimum in memory linear in b, for long stretches (kept plain so that it stays
// quick in an unoptimised build).
long OptimalScoreLinear(const std::string& a, const std::string& b) {
    const int none = -1000000000;
    const int m = static_cast<int>(b.size());
    const char* bs = b.data();
    std::vector<int> bestRow(m + 1), delRow(m + 1, none);
    int* best = bestRow.data();
    int* del = delRow.data();
    best[0] = 0;
    for (int j = 1; j <= m; ++j) best[j] = gaps + (j - 1) * gapc;
    for (char ai : a) {
        int diagonal = best[0];
        del[0] = del[0] + gapc > best[0] + gaps ? del[0] + gapc : best[0] + gaps;
        best[0] = del[0];
        int ins = none;
        for (int j = 1; j <= m; ++j) {
            const int d = del[j] + gapc > best[j] + gaps ? del[j] + gapc : best[j] + gaps;
            ins = ins + gapc > best[j - 1] + gaps ? ins + gapc : best[j - 1] + gaps;
            int h = diagonal + (ai == bs[j - 1] ? match : mismatch);
            h = h > d ? h : d;
            h = h > ins ? h : ins;
            diagonal = best[j];
            best[j] = h;
            del[j] = d;
        }
    }
    return best[m];
}

// The traceback picks every run's last column as an optimal move of that cell; a script
// falls below the optimum only because a gap run then goes on while the score matrix
// does not show its opening step, or because the walk reaches an edge. So, read from the
// end, every column that ends a run (or the script) must be a move that attains the best
// score of its cell, on matrices computed here from scratch. Edge cells of the gap
// matrices carry the end-gap score, as in the aligner.
::testing::AssertionResult LossOnlyInsideGapRuns(const std::string& a, const std::string& b, const Runs& runs) {
    const long none = -1000000;
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<long>> best(n + 1, std::vector<long>(m + 1, none)), del = best, ins = best;
    best[0][0] = 0;
    for (size_t i = 1; i <= n; ++i) best[i][0] = ins[i][0] = gaps + static_cast<long>(i - 1) * gapc;
    for (size_t j = 1; j <= m; ++j) best[0][j] = del[0][j] = gaps + static_cast<long>(j - 1) * gapc;
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            del[i][j] = std::max(del[i - 1][j] + gapc, best[i - 1][j] + gaps);
            ins[i][j] = std::max(ins[i][j - 1] + gapc, best[i][j - 1] + gaps);
            best[i][j] = std::max({best[i - 1][j - 1] + pair_score(a[i - 1], b[j - 1]), del[i][j], ins[i][j]});
        }
    }
    size_t i = n, j = m;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const auto [kind, length] = *run;
        if (i > 0 && j > 0) {
            const long move = kind == INS ? ins[i][j] : kind == DEL ? del[i][j] : best[i - 1][j - 1] + pair_score(a[i - 1], b[j - 1]);
            if (move != best[i][j])
                return ::testing::AssertionFailure() << "a run ending at cell " << i << "," << j << " is not an optimal move there";
        }
        if (kind != INS) i -= static_cast<size_t>(length);
        if (kind != DEL) j -= static_cast<size_t>(length);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(WhichMax, TakesTheFirstLargest) {
    const int tie[3] = {4, 9, 9};
    const int one[1] = {-3};
    const int down[4] = {7, 2, 7, 1};
    EXPECT_EQ(which_max(3, tie), 1);
    EXPECT_EQ(which_max(1, one), 0);
    EXPECT_EQ(which_max(4, down), 0);
}

struct WorkedExample {
    const char* a;
    const char* b;
    Runs runs;
};

TEST(GlobalAlign, WorkedExamplesComeOutRunForRun) {
    const WorkedExample cases[] = {
        {"ACGT", "ACGT", {{BLK, 4}}},
        {"A", "C", {{POI, 1}}},
        {"A", "AC", {{BLK, 1}, {INS, 1}}},
        {"AC", "A", {{BLK, 1}, {DEL, 1}}},
        {"ACGTACGT", "ACGT", {{DEL, 4}, {BLK, 4}}},
        {"ACGT", "ACGTACGT", {{INS, 4}, {BLK, 4}}},
        {"AAAA", "AA", {{DEL, 2}, {BLK, 2}}},
        {"ACGT", "AGT", {{BLK, 1}, {DEL, 1}, {BLK, 2}}},
        {"ACGTTTGCA", "ACGGCA", {{BLK, 3}, {DEL, 3}, {BLK, 3}}},
        {"TTTTTT", "AAAA", {{DEL, 2}, {POI, 4}}},
        {"AB", "ab", {{POI, 2}}},
        // A deletion goes on until the score matrix shows its opening step.
        {"TTCGA", "TGAC", {{BLK, 1}, {DEL, 2}, {BLK, 2}, {INS, 1}}},
        // The insertion taken at the corner runs to the edge: a script below the optimum.
        {"ACG", "CGAA", {{DEL, 3}, {INS, 4}}},
    };
    for (const WorkedExample& c : cases) EXPECT_EQ(Align(c.a, c.b), c.runs) << c.a << " with " << c.b;
}

// The worked examples whose gap runs follow the tie rules (ACG/CGAA falls below the
// optimum) pass the check; a script whose run ends on a move that is not optimal is caught.
TEST(GlobalAlign, ScoreBelowTheOptimumOnlyInsideGapRuns) {
    for (auto [a, b] : {std::pair<std::string, std::string>{"TTCGA", "TGAC"}, {"ACG", "CGAA"}})
        EXPECT_TRUE(LossOnlyInsideGapRuns(a, b, Align(a, b))) << a << " with " << b;
    EXPECT_LT(ScoreOf("ACG", "CGAA", Align("ACG", "CGAA")), OptimalScore("ACG", "CGAA"));
    EXPECT_FALSE(LossOnlyInsideGapRuns("A", "A", Runs{{DEL, 1}, {INS, 1}}));
    EXPECT_FALSE(LossOnlyInsideGapRuns("AC", "AG", Runs{{BLK, 1}, {INS, 1}, {DEL, 1}}));
}

TEST(GlobalAlign, MatrixCellsOfTheWorkedExamples) {
    GlobalAlignment& aligner = Aligner();
    Align("ACGTA", "ACGT");
    EXPECT_EQ(aligner.score[5][4], 14);
    Align("TTTTTT", "AAAA");
    EXPECT_EQ(aligner.score[6][4], -7);
    Align("TTCGA", "TGAC");
    EXPECT_EQ(aligner.score[3][1] - aligner.score[2][1], -1);
    Align("ACG", "CGAA");
    EXPECT_EQ(aligner.score[3][4], -3);
    // An insertion after a leading deletion along the first column goes on at gapc.
    EXPECT_EQ(aligner.insscore[3][1], gaps + 2 * gapc + gapc);
}

// Stretches of equal length with up to three differing columns are scripted without the
// matrices, as the gapless diagonal; four differences take the matrices again. Either way the
// script must reach the optimum, with every run ending on an optimal move, also in
// homopolymers and repeats where a shifted alignment matches as many letters.
TEST(GlobalAlign, FewDifferencesOfEqualLengthsStayOnTheDiagonal) {
    std::mt19937 rng(41);
    const std::string alphabets[] = {"ACGT", "A", "AC", "ACGTN"};
    for (int round = 0; round < 400; ++round) {
        const std::string& alphabet = alphabets[round % 4];
        const size_t length = std::uniform_int_distribution<size_t>(1, 60)(rng);
        const std::string a = random_sequence(rng, length, alphabet);
        std::string b = a;
        const int differences = round % 5;
        for (int k = 0; k < differences; ++k) {
            const size_t at = std::uniform_int_distribution<size_t>(0, length - 1)(rng);
            b[at] = b[at] == 'G' ? 'T' : 'G';
        }
        const Runs runs = Align(a, b);
        ASSERT_TRUE(IsCompleteScript(a, b, runs)) << a << " with " << b;
        EXPECT_EQ(ScoreOf(a, b, runs), OptimalScore(a, b)) << a << " with " << b;
        EXPECT_TRUE(LossOnlyInsideGapRuns(a, b, runs)) << a << " with " << b;
        if (differences > 3) continue;
        for (const auto& [kind, columns] : runs) EXPECT_TRUE(kind == BLK || kind == POI) << a << " with " << b;
    }
}

TEST(GlobalAlign, RunsGoInFrontOfAnExistingChain) {
    FragmentChain chain;
    chain.insert(BLK, 7);
    chain.insert(INS, 2);
    Aligner().GlobalAlign("ACGT", "AGT", 4, 3, &chain);
    EXPECT_EQ(RunsOf(chain), (Runs{{BLK, 1}, {DEL, 1}, {BLK, 2}, {INS, 2}, {BLK, 7}}));
}

TEST(GlobalAlign, EmptyStretchGivesOneGapRun) {
    EXPECT_EQ(Align("ACG", ""), (Runs{{DEL, 3}}));
    EXPECT_EQ(Align("", "ACGTA"), (Runs{{INS, 5}}));
    EXPECT_EQ(Align("", ""), Runs{});
}

TEST(GlobalAlign, EveryScriptAccountsForEveryLetterOnce) {
    std::mt19937 rng(7);
    const std::string alphabet = "ACGTNacgt-";
    std::uniform_int_distribution<size_t> length(1, 120);
    for (int round = 0; round < 300; ++round) {
        const std::string a = random_sequence(rng, length(rng), round % 2 ? "ACGT" : alphabet);
        const std::string b = round % 3 ? mutated(rng, a, 0.2, alphabet) : random_sequence(rng, length(rng), alphabet);
        if (b.empty()) continue;
        const Runs runs = Align(a, b);
        ASSERT_TRUE(IsCompleteScript(a, b, runs)) << a << " with " << b;
        const long optimum = OptimalScore(a, b);
        EXPECT_LE(ScoreOf(a, b, runs), optimum) << a << " with " << b;
        EXPECT_TRUE(LossOnlyInsideGapRuns(a, b, runs)) << a << " with " << b;
    }
}

TEST(GlobalAlign, FullCapacityStretchesAreAlignedCompletely) {
    std::mt19937 rng(11);
    const std::string a = random_sequence(rng, GlobalAlignment::capacity, "ACGT");
    const std::string b = mutated(rng, a, 0.05, "ACGT").substr(0, GlobalAlignment::capacity);
    EXPECT_TRUE(IsCompleteScript(a, b, Align(a, b)));
}

// The linear-memory path on small pieces, with tiny full-matrix pieces so that the split
// and every edge condition of the halves are exercised, against the exhaustive optimum.
TEST(LinearSpaceAlignment, FindsTheOptimalScore) {
    LinearSpaceAlignment aligner;
    std::mt19937 rng(3);
    std::uniform_int_distribution<size_t> length(0, 40);
    const long cutovers[] = {4, 9, 30, 200, LinearSpaceAlignment::defaultCutover};
    for (int round = 0; round < 1500; ++round) {
        const std::string alphabet = round % 4 == 0 ? "ACGTNa-" : round % 4 == 1 ? "AC" : "ACGT";
        const std::string a = random_sequence(rng, length(rng), alphabet);
        const std::string b = round % 2 ? mutated(rng, a, 0.3, alphabet) : random_sequence(rng, length(rng), alphabet);
        const long cutover = cutovers[round % 5];
        FragmentChain chain;
        const int reported = aligner.Align(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &chain, cutover);
        const Runs runs = RunsOf(chain);
        ASSERT_TRUE(IsCompleteScript(a, b, runs)) << a << " with " << b << " cut " << cutover;
        const long optimum = OptimalScore(a, b);
        ASSERT_EQ(ScoreOf(a, b, runs), optimum) << a << " with " << b << " cut " << cutover;
        ASSERT_EQ(reported, optimum) << a << " with " << b << " cut " << cutover;
        for (size_t k = 1; k < runs.size(); ++k) ASSERT_NE(runs[k].first, runs[k - 1].first) << "unmerged runs";
    }
}

TEST(LinearSpaceAlignment, LeavesEarlierRunsAlone) {
    LinearSpaceAlignment aligner;
    FragmentChain chain;
    chain.insert(DEL, 3);
    aligner.Align("ACGTT", "ACG", 5, 3, &chain, 4);
    EXPECT_EQ(RunsOf(chain), (Runs{{BLK, 3}, {DEL, 2}, {DEL, 3}}));
}

TEST(GlobalAlign, LongStretchesGetACompleteOptimalScript) {
    std::mt19937 rng(5);
    const std::string a = random_sequence(rng, 10000, "ACGT");
    std::string b = mutated(rng, a, 0.04, "ACGT");
    b.resize(12000, 'G');  // related, with a long tail of one letter at the end
    std::uniform_int_distribution<size_t> where(0, b.size() - 1);
    for (int k = 0; k < 50; ++k) b[where(rng)] = 'N';
    FragmentChain chain;
    Aligner().GlobalAlign(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &chain);
    const Runs runs = RunsOf(chain);
    ASSERT_TRUE(IsCompleteScript(a, b, runs));
    EXPECT_EQ(ScoreOf(a, b, runs), OptimalScoreLinear(a, b));
}

TEST(LinearSpaceAlignment, SecondStretchLongerThanItsBuffers) {
    std::mt19937 rng(8);
    const std::string b = random_sequence(rng, LinearSpaceAlignment::initialLength + 4000, "ACGT");
    const std::string a = b.substr(30000, 12) + b.substr(50000, 9);
    LinearSpaceAlignment aligner;
    FragmentChain chain;
    aligner.Align(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &chain);
    const Runs runs = RunsOf(chain);
    ASSERT_TRUE(IsCompleteScript(a, b, runs));
    EXPECT_EQ(ScoreOf(a, b, runs), OptimalScoreLinear(a, b));
}
