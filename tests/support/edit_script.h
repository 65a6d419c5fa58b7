#pragma once

// Reading edit scripts in tests and fuzz targets: the runs as a list, a check that a script
// accounts for every letter of both stretches once, and the affine score of a script.
// Free of any test framework, so that the fuzz targets share it.

#include <string>
#include <utility>
#include <vector>

#include "align/fragment_chain.h"
#include "align/scoring.h"
#include "align/word_code.h"

namespace keldo {

namespace edit_script {

using Runs = std::vector<std::pair<int, int>>;  // (kind, length) from the head

inline Runs RunsOf(const FragmentChain& chain) {
    Runs runs;
    for (const FragmentNode* run = chain.head; run != nullptr; run = run->next) runs.emplace_back(run->type, run->length);
    return runs;
}

// What a BLK column may pair: equal bytes only (the global aligners), or also bytes of one
// seed value (the anchored aligner, whose anchors' first word is matched by code alone,
// so that 'N' and 'A' may meet there).
enum class BlockRule { equal_bytes, same_seed_value };

// Empty when the script covers a and b exactly, every run is known and at least one column
// long, BLK columns pair letters the rule allows and POI columns different bytes; otherwise
// what is wrong with it.
inline std::string ScriptFault(const std::string& a, const std::string& b, const Runs& runs,
                               BlockRule rule = BlockRule::equal_bytes) {
    const auto at = [](size_t i, size_t j) { return " at " + std::to_string(i) + "," + std::to_string(j); };
    size_t i = 0, j = 0;
    for (auto [kind, length] : runs) {
        if (kind < POI || kind > BLK) return "unknown run kind " + std::to_string(kind);
        if (length < 1) return "run of length " + std::to_string(length);
        for (int k = 0; k < length; ++k) {
            if (kind != INS && i >= a.size()) return "script runs past the end of the first sequence";
            if (kind != DEL && j >= b.size()) return "script runs past the end of the second sequence";
            const bool sameSeed = rule == BlockRule::same_seed_value && seeds::letter_value(a[i]) == seeds::letter_value(b[j]);
            if (kind == BLK && a[i] != b[j] && !sameSeed) return "BLK column pairs different letters" + at(i, j);
            if (kind == POI && a[i] == b[j]) return "POI column pairs equal letters" + at(i, j);
            if (kind != INS) ++i;
            if (kind != DEL) ++j;
        }
    }
    if (i != a.size() || j != b.size())
        return "script covers " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " + std::to_string(j) +
               " of " + std::to_string(b.size()) + " letters";
    return "";
}

// Affine score of a script: neighbouring runs of one gap kind form one gap.
inline long ScoreOf(const std::string& a, const std::string& b, const Runs& runs) {
    long total = 0;
    size_t i = 0, j = 0;
    int previous = -1;
    for (auto [kind, length] : runs) {
        for (int k = 0; k < length; ++k) {
            if (kind == INS || kind == DEL) {
                total += kind == previous ? scoring::gapc : scoring::gaps;
            } else {
                total += scoring::pair_score(a[i], b[j]);
            }
            if (kind != INS) ++i;
            if (kind != DEL) ++j;
            previous = kind;
        }
    }
    return total;
}

}  // namespace edit_script

}  // namespace keldo
