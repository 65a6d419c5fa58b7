#pragma once

// Helpers for tests that read edit scripts: the runs as a list, a check that a script
// accounts for every letter of both stretches once, and the affine score of a script.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "align/fragment_chain.h"
#include "align/scoring.h"

namespace edit_script {

using Runs = std::vector<std::pair<int, int>>;  // (kind, length) from the head

inline Runs RunsOf(const FragmentChain& chain) {
    Runs runs;
    for (const FragmentNode* run = chain.head; run != nullptr; run = run->next) runs.emplace_back(run->type, run->length);
    return runs;
}

// Letters of the first and second stretch that the runs consume.
inline std::pair<long, long> LettersOf(const Runs& runs) {
    long first = 0, second = 0;
    for (auto [kind, length] : runs) {
        if (kind != INS) first += length;
        if (kind != DEL) second += length;
    }
    return {first, second};
}

// Checks that the script covers a and b exactly, that every run is non-empty and that
// BLK columns pair equal bytes and POI columns different ones.
inline ::testing::AssertionResult IsCompleteScript(const std::string& a, const std::string& b, const Runs& runs) {
    size_t i = 0, j = 0;
    for (auto [kind, length] : runs) {
        if (length < 1) return ::testing::AssertionFailure() << "run of length " << length;
        for (int k = 0; k < length; ++k) {
            if (kind != INS && i >= a.size()) return ::testing::AssertionFailure() << "script overruns the first stretch";
            if (kind != DEL && j >= b.size()) return ::testing::AssertionFailure() << "script overruns the second stretch";
            if (kind == BLK && a[i] != b[j]) return ::testing::AssertionFailure() << "BLK pairs different bytes at " << i << "," << j;
            if (kind == POI && a[i] == b[j]) return ::testing::AssertionFailure() << "POI pairs equal bytes at " << i << "," << j;
            if (kind != INS) ++i;
            if (kind != DEL) ++j;
        }
    }
    if (i != a.size() || j != b.size())
        return ::testing::AssertionFailure() << "script covers " << i << " of " << a.size() << " and " << j << " of " << b.size();
    return ::testing::AssertionSuccess();
}

// Affine score of a script: neighbouring runs of one gap kind form one gap.
inline long ScoreOf(const std::string& a, const std::string& b, const Runs& runs) {
    long total = 0;
    size_t i = 0, j = 0;
    int previous = -1;
    for (auto [kind, length] : runs) {
        for (int k = 0; k < length; ++k) {
            if (kind == INS || kind == DEL) {
                total += kind == previous ? gapc : gaps;
            } else {
                total += a[i] == b[j] ? match : mismatch;
            }
            if (kind != INS) ++i;
            if (kind != DEL) ++j;
            previous = kind;
        }
    }
    return total;
}

}  // namespace edit_script
