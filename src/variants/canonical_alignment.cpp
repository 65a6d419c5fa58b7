#include "variants/canonical_alignment.h"

#include "variants/named_variants.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace keldo {

namespace {

// Costs in sixteenths of an edited letter, so that the tie-breakers below stay smaller than
// one edit however many of them add up in a stretch.
constexpr int edit = 16;
constexpr int gap_open = 6;       // fewest indel events; an indel beside a named change costs more than a substitution
constexpr int placeholder = 1;    // a letter aligned with the reference's placeholder N
constexpr int named_bonus = 9;    // a change PhyloTree names: two of them outweigh one other
constexpr int placeholder_skip = 8;  // the placeholder left without a letter: more than one beside it
                                     // costs when read as standing in its place
constexpr int infinite = std::numeric_limits<int>::max() / 4;

bool is_placeholder(char ref) { return ref == 'N'; }

// The letters of a stretch and what the costs depend on: where each reference letter stands
// and which changes the phylogeny names.
struct Stretch {
    std::string_view ref;
    std::string_view seq;
    int first_position;
    const NamedVariants& named;

    int substitution_cost(std::size_t i, std::size_t j) const {
        if (is_placeholder(ref[i])) return placeholder;
        if (ref[i] == seq[j]) return 0;
        return named.has(first_position + static_cast<int>(i), seq[j]) ? edit - named_bonus : edit;
    }
    // The placeholder is never part of a deletion: left without a letter, it is skipped.
    int deletion_cost(std::size_t i) const {
        if (is_placeholder(ref[i])) return infinite;
        return named.has(first_position + static_cast<int>(i), 'd') ? edit - named_bonus : edit;
    }
};
bool is_mismatch(char ref, char seq) { return !is_placeholder(ref) && ref != seq; }

enum State : std::uint8_t { match = 0, insertion = 1, deletion = 2 };

// The three affine-gap matrices over (reference letters + 1) x (sequence letters + 1) cells.
class Matrices {
public:
    Matrices(std::size_t n, std::size_t m) : width_(m + 1), cost_{std::vector<int>((n + 1) * (m + 1), infinite),
                                                                    std::vector<int>((n + 1) * (m + 1), infinite),
                                                                    std::vector<int>((n + 1) * (m + 1), infinite)} {}
    int& at(State s, std::size_t i, std::size_t j) { return cost_[s][i * width_ + j]; }
    int best(std::size_t i, std::size_t j) { return std::min({at(match, i, j), at(insertion, i, j), at(deletion, i, j)}); }
    // The state of cell (i, j) that reaches `cost`. Tracing back from the end, a gap is taken
    // before a column of equal letters, which puts every gap as far 3' as its repeat lets it
    // go; but a substitution is taken before a gap, so that where a deletion and a
    // substitution can trade places the deletion stands 5' ("498d 499A", as the variant
    // callers that left-align write it).
    State state_reaching(std::size_t i, std::size_t j, int cost, bool mismatch) {
        if (mismatch && at(match, i, j) == cost) return match;
        if (at(deletion, i, j) == cost) return deletion;
        if (at(insertion, i, j) == cost) return insertion;
        return match;
    }

private:
    std::size_t width_;
    std::array<std::vector<int>, 3> cost_;
};

void fill(Matrices& mx, const Stretch& st) {
    const std::size_t n = st.ref.size(), m = st.seq.size();
    mx.at(match, 0, 0) = 0;
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (i > 0 && j > 0) mx.at(match, i, j) = mx.best(i - 1, j - 1) + st.substitution_cost(i - 1, j - 1);
            // The placeholder left without a letter: no part of a deletion beside it.
            if (i > 0 && is_placeholder(st.ref[i - 1]))
                mx.at(match, i, j) = std::min(mx.at(match, i, j), mx.best(i - 1, j) + placeholder_skip);
            if (i > 0) {
                const int del = st.deletion_cost(i - 1);
                mx.at(deletion, i, j) = std::min(mx.at(deletion, i - 1, j) + del,
                                                 std::min(mx.at(match, i - 1, j), mx.at(insertion, i - 1, j)) + del + gap_open);
            }
            if (j > 0)
                mx.at(insertion, i, j) = std::min(mx.at(insertion, i, j - 1) + edit,
                                                  std::min(mx.at(match, i, j - 1), mx.at(deletion, i, j - 1)) + edit + gap_open);
        }
    }
}

}  // namespace

std::vector<ColumnPair> canonical_alignment(std::string_view ref, std::string_view seq, int first_position, const NamedVariants& named) {
    const std::size_t n = ref.size(), m = seq.size();
    const Stretch st{ref, seq, first_position, named};
    Matrices mx(n, m);
    fill(mx, st);

    // Traced back from the end, so the columns come out 3' first.
    std::vector<ColumnPair> reversed;
    std::size_t i = n, j = m;
    auto state_before = [&](int cost) { return mx.state_reaching(i, j, cost, i > 0 && j > 0 && is_mismatch(ref[i - 1], seq[j - 1])); };
    State state = state_before(mx.best(i, j));
    while (i > 0 || j > 0) {
        const int cost = mx.at(state, i, j);
        if (state == match && (j == 0 || (is_placeholder(ref[i - 1]) && mx.best(i - 1, j) + placeholder_skip == cost))) {
            reversed.push_back({ref[i - 1], '-'});
            --i;
            state = state_before(cost - placeholder_skip);
        } else if (state == match) {
            const int sub = st.substitution_cost(i - 1, j - 1);
            reversed.push_back({ref[i - 1], seq[j - 1]});
            --i, --j;
            state = state_before(cost - sub);
        } else if (state == insertion) {
            reversed.push_back({'-', seq[j - 1]});
            --j;
            if (mx.at(insertion, i, j) + edit == cost) continue;
            state = mx.at(deletion, i, j) + edit + gap_open == cost ? deletion : match;
        } else {
            const int del = st.deletion_cost(i - 1);
            reversed.push_back({ref[i - 1], '-'});
            --i;
            if (mx.at(deletion, i, j) + del == cost) continue;
            state = mx.at(insertion, i, j) + del + gap_open == cost ? insertion : match;
        }
    }
    return {reversed.rbegin(), reversed.rend()};
}

}  // namespace keldo
