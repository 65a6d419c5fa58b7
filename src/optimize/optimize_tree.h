#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace keldo {

class familytree;
class phylonode;

// The optimisation stage: a copy of a finished mutation tree improved by parsimony
// rearrangements, written as a tree file of its own.

struct OptimizeSummary {
    long parsimony_before = 0;  // substitutions over all columns (gaps and N as missing)
    long parsimony_after = 0;
    long moves = 0;
    int rounds = 0;
    bool out_of_time = false;
    double seconds = 0;
};

inline constexpr double default_optimize_seconds = 600;

// The support, from 0 to 1, of the branch above each inner node of an optimised tree whose
// split is not trivial (see optimize/branch_support.h); other nodes are absent.
using NodeSupports = std::unordered_map<const phylonode*, double>;

// The optimised copy of `source` (which must be rooted at its root sequence, as keldo leaves
// it); every sequence keeps its aligned row. `seconds` bounds the search. `supports`, when
// given, receives the support of the copy's inner branches.
std::unique_ptr<familytree> optimized_copy(const familytree& source, double seconds, OptimizeSummary* summary,
                                           NodeSupports* supports = nullptr);

// "parsimony B -> A after M moves (R rounds, S s)" for the console.
std::string summary_line(const OptimizeSummary& summary);

}  // namespace keldo
