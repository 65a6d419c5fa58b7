#include "optimize/branch_support.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "optimize/fitch_join.h"

namespace keldo {

namespace parsimony {

namespace {

// The changes joining four subtrees' sets as (a, b) against (c, d) costs in one column.
inline int joining_cost(StateSet a, StateSet b, StateSet c, StateSet d) {
    return disjoint(a, b) + disjoint(c, d) + disjoint(join(a, b), join(c, d));
}

// A column where the joinings differ: the weighted changes each alternative costs more than
// the tree's own joining (negative when it costs less).
struct ColumnEvidence {
    int column;
    int first_extra;
    int second_extra;
};

// Poisson draws, column by column (`resamples` per column, of the column's mean), from a
// generator whose sequence the C++ standard fixes, turned into counts by inversion here: the
// values are the same with every standard library.
class ColumnDraws {
public:
    ColumnDraws(const std::vector<double>& means, int resamples, std::uint64_t seed) : resamples_(resamples) {
        std::mt19937_64 generator(seed);
        counts_.resize(means.size() * static_cast<std::size_t>(resamples));
        for (std::size_t column = 0; column < means.size(); ++column) {
            const double none = std::exp(-means[column]);
            for (int r = 0; r < resamples; ++r) {
                const double u = static_cast<double>(generator() >> 11) * 0x1.0p-53;
                double term = none, below = none;
                std::uint8_t k = 0;
                while (u >= below && k < 20) {
                    ++k;
                    term *= means[column] / k;
                    below += term;
                }
                counts_[column * static_cast<std::size_t>(resamples) + r] = k;
            }
        }
    }

    const std::uint8_t* of(int column) const { return counts_.data() + static_cast<std::size_t>(column) * resamples_; }
    int resamples() const { return resamples_; }

private:
    int resamples_;
    std::vector<std::uint8_t> counts_;
};

// The share of resamples in which the tree's joining costs least, ties shared evenly.
double share_won(const std::vector<ColumnEvidence>& evidence, const ColumnDraws& draws, std::vector<long>& first,
                 std::vector<long>& second) {
    const int resamples = draws.resamples();
    first.assign(resamples, 0);
    second.assign(resamples, 0);
    for (const ColumnEvidence& e : evidence) {
        const std::uint8_t* counts = draws.of(e.column);
        for (int r = 0; r < resamples; ++r) {
            first[r] += static_cast<long>(counts[r]) * e.first_extra;
            second[r] += static_cast<long>(counts[r]) * e.second_extra;
        }
    }
    double won = 0;
    for (int r = 0; r < resamples; ++r) {
        if (first[r] < 0 || second[r] < 0) continue;
        won += 1.0 / (1 + (first[r] == 0) + (second[r] == 0));
    }
    return won / resamples;
}

// Fills `evidence` with the columns where the three joinings of four subtrees' rows differ.
void collect_evidence(const StateSet* a, const StateSet* b, const StateSet* c, const StateSet* d, int width,
                      const std::vector<int>& weights, std::vector<ColumnEvidence>& evidence) {
    evidence.clear();
    for (int k = 0; k < width; ++k) {
        const int own = joining_cost(a[k], b[k], c[k], d[k]);
        const int first = joining_cost(a[k], c[k], b[k], d[k]);
        const int second = joining_cost(a[k], d[k], b[k], c[k]);
        if (first == own && second == own) continue;
        const int weight = k < static_cast<int>(weights.size()) ? weights[k] : 1;
        evidence.push_back({k, weight * (first - own), weight * (second - own)});
    }
}

}  // namespace

std::vector<double> branch_supports(const ParsimonyTree& tree, StateMatrix leaves, const std::vector<int>& weights,
                                    const std::vector<double>& reliability, const SupportSettings& settings) {
    std::vector<double> support(static_cast<std::size_t>(tree.size()), -1);
    const int top = tree.size() > 0 ? tree.left[0] : -1;
    if (top < 0 || tree.is_leaf(top)) return support;
    const int width = leaves.width;
    StateMatrix& down = leaves;  // taken by value: its inner rows become the Fitch sets
    fitch_sets(tree, down, tree.postorder());
    std::vector<double> means(static_cast<std::size_t>(width), 1.0);
    for (int k = 0; k < width && k < static_cast<int>(reliability.size()); ++k) means[k] = reliability[k];
    const ColumnDraws draws(means, std::max(1, settings.resamples), settings.seed);

    // Pre-order over an explicit stack; each entry carries the Fitch sets of everything
    // outside its node's subtree (seen across the branch above it). Rows are reused.
    struct Pending {
        int node;
        std::vector<StateSet> outside;
    };
    std::vector<std::vector<StateSet>> spare;
    auto new_row = [&] {
        if (spare.empty()) return std::vector<StateSet>(static_cast<std::size_t>(width));
        std::vector<StateSet> row = std::move(spare.back());
        spare.pop_back();
        return row;
    };
    std::vector<Pending> pending;
    pending.push_back({top, std::vector<StateSet>(down.of(0), down.of(0) + width)});
    std::vector<ColumnEvidence> evidence;
    std::vector<long> first, second;
    while (!pending.empty()) {
        Pending parent = std::move(pending.back());
        pending.pop_back();
        const int p = parent.node;
        for (const int v : {tree.left[p], tree.right[p]}) {
            if (tree.is_leaf(v)) continue;
            const StateSet* sibling = down.of(tree.sibling(v));
            collect_evidence(down.of(tree.left[v]), down.of(tree.right[v]), sibling, parent.outside.data(), width, weights,
                             evidence);
            support[v] = share_won(evidence, draws, first, second);
            std::vector<StateSet> outside = new_row();
            for (int k = 0; k < width; ++k) outside[k] = join(parent.outside[k], sibling[k]);
            pending.push_back({v, std::move(outside)});
        }
        spare.push_back(std::move(parent.outside));
    }
    return support;
}

}  // namespace parsimony

}  // namespace keldo
