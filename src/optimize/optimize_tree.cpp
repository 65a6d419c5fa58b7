#include "optimize/optimize_tree.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "optimize/branch_support.h"
#include "optimize/column_weights.h"
#include "optimize/columns.h"
#include "optimize/familytree_adapter.h"
#include "optimize/familytree_builder.h"
#include "optimize/fitch.h"
#include "optimize/frame_changes.h"
#include "optimize/spr_search.h"
#include "tree/familytree.h"

namespace keldo {

using namespace parsimony;

namespace {

// The second search weighs each column by how seldom it changed in the tree of the first:
// among trees of about the same number of changes it prefers the one whose changes fall on
// fast sites (control-region hot spots) and keeps the rare ones, which define clades, to one
// change each. Measured on simulated sets with a known tree and on labelled real sets, it
// brings the tree nearer the truth for a few changes more.
constexpr int weight_scale = 30;

// The third search counts a change as this much plus its column's weight: the weighted tree
// often leaves a move that saves plain changes at the price of little weight, and taking
// those brings the number of changes down (on a simulated set of 2,000 below FastTree's)
// while the clades the weights kept together stay whole. Measured: 8, 16, 32 and 64 gave
// the same scores on simulated sets; on the labelled real sets 8 kept the most haplogroups
// whole, the larger values split one or two of them again.
constexpr int polish_change_cost = 8;

// The last search counts a change as this much plus its column's weight: the number of
// changes first, and among trees with as many the one whose changes fall on fast columns
// (a change at a column that changes often is cheap evidence). The weighted searches above
// leave a few moves that save plain changes at a price in weight: on a simulated set of 500
// this took the tree from 4798 to 4795 changes (FastTree's count), on 1000 Genomes phase 3
// from 12228 to 12217, for a quarter second more on phase 3.
constexpr int tie_break_change_cost = 1000;

// How far (in branches) a subtree is moved: nearly every move the searches keep is a short
// one once the built tree's misplacements are undone. Measured on 1000 Genomes phase 3
// (2,534 genomes), bounding the first search at 25 and the weighted ones at 10 cut the
// stage from 14 s to 3 s of processor time for 12228 changes instead of 12227 (before the
// last search), and left the simulated sets' distance to the true tree within 0.002; an
// unbounded search found no fewer changes on a simulated set of 500 (bench/README.md).
constexpr int first_radius = 25;
constexpr int weighted_radius = 10;

// A column's evidence for a split is drawn with mean (consistency index)^reliability_power:
// 1 for a column that changes no more often than its states need, lower for hot spots. The
// fourth root kept the most true splits above --min-support's default on simulated sets of
// 500 and 1,000 genomes (seeds 11 and 12); the plain index (power 1) threw out too many true
// splits resting on a column that changed twice.
constexpr double reliability_power = 0.25;

std::vector<double> column_reliability(const ParsimonyTree& tree, const StateMatrix& assigned) {
    std::vector<double> reliability = consistency_indices(tree, assigned);
    for (double& value : reliability) value = std::pow(value, reliability_power);
    return reliability;
}

}  // namespace

std::unique_ptr<familytree> optimized_copy(const familytree& source, double seconds, OptimizeSummary* summary,
                                           NodeSupports* supports) {
    const auto start = std::chrono::steady_clock::now();
    AlignedTree aligned = read_aligned_tree(source);
    ColumnChoice columns;
    StateMatrix matrix;
    {
        // The search counts substitutions only: a gap column counts once per column of an
        // indel, so long or misaligned indels would outweigh the substitutions; on simulated
        // sets with a known tree, counting them drew the tree away from the truth. Gaps stay
        // a fifth state where the inner letters are inferred.
        columns = choose_columns(aligned.rows);
        matrix = leaf_matrix(aligned.tree, aligned.rows, columns.informative);
    }
    OptimizeSummary result;
    // The search fills in the inner rows anew; only the leaves' rows must stay as they are.
    result.parsimony_before = fitch_sets(aligned.tree, matrix, aligned.tree.postorder()) + columns.constant_changes;
    auto seconds_left = [&] {
        return seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    SearchResult search = spr_search(aligned.tree, matrix, seconds, {}, {}, first_radius);
    for (const int extra_cost : {0, polish_change_cost, tie_break_change_cost}) {
        if (search.out_of_time) break;
        std::vector<int> weights = homoplasy_weights(aligned.tree, matrix, weight_scale);
        for (int& weight : weights) weight += extra_cost;
        const SearchResult more = spr_search(aligned.tree, matrix, seconds_left(), {}, std::move(weights), weighted_radius);
        search.moves += more.moves;
        search.rounds += more.rounds;
        search.out_of_time = more.out_of_time;
    }
    result.parsimony_after = assignment_cost(aligned.tree, matrix) + columns.constant_changes;
    result.moves = search.moves;
    result.rounds = search.rounds;
    result.out_of_time = search.out_of_time;

    std::vector<phylonode*> made;
    auto tree = build_familytree(source, aligned, frame_changes(aligned), &made);
    if (supports != nullptr) {
        // The final tree's own rates: a change at a column that changes often is weak evidence.
        std::vector<int> weights = homoplasy_weights(aligned.tree, matrix, weight_scale);
        std::vector<double> reliability = column_reliability(aligned.tree, matrix);
        // The matrix is not needed afterwards: its rows become the Fitch sets in place.
        const std::vector<double> by_node = branch_supports(aligned.tree, std::move(matrix), weights, reliability);
        supports->clear();
        for (std::size_t v = 0; v < by_node.size(); ++v)
            if (by_node[v] >= 0) (*supports)[made[v]] = by_node[v];
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (summary != nullptr) *summary = result;
    return tree;
}

std::string summary_line(const OptimizeSummary& summary) {
    char line[200];
    std::snprintf(line, sizeof line, "parsimony %ld -> %ld after %ld moves (%d rounds%s, %.1f s)",
                  summary.parsimony_before, summary.parsimony_after, summary.moves, summary.rounds,
                  summary.out_of_time ? ", time limit reached" : "", summary.seconds);
    return line;
}

}  // namespace keldo
