#include "haplogroups/classifier.h"

#include <algorithm>
#include <cstdint>

#include "haplogroups/mutation_keys.h"

namespace keldo {

namespace {

// Weight sums of one haplogroup against one sample, in tenths.
struct Sums {
    std::int64_t expected = 0;        // w(E)
    std::int64_t found = 0;           // w(S and E)
    std::int64_t found_absences = 0;  // the part of `found` that expected absences bring
};

// A score as an exact fraction: every haplogroup's score is compared with the best so far,
// and cross-multiplying is cheaper than dividing and makes equal scores compare equal.
struct Fraction {
    std::int64_t numerator;
    std::int64_t denominator;  // > 0

    bool operator>(const Fraction& other) const {
        return static_cast<__int128>(numerator) * other.denominator > static_cast<__int128>(other.numerator) * denominator;
    }
    bool operator==(const Fraction& other) const {
        return static_cast<__int128>(numerator) * other.denominator == static_cast<__int128>(other.numerator) * denominator;
    }
    double value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
};

// 1/2 * (found / expected + found / sample), an empty side counting as fully matched.
Fraction kulczynski(const Sums& sums, std::int64_t sample_mutations) {
    const std::int64_t sample = sample_mutations + sums.found_absences;
    const std::int64_t found = sums.found, expected = sums.expected;
    if (expected == 0 && sample == 0) return {1, 1};
    if (expected == 0) return {sample + found, 2 * sample};
    if (sample == 0) return {found + expected, 2 * expected};
    return {found * (sample + expected), 2 * expected * sample};
}

}  // namespace

// What the scoring needs to know of a sample, per mutation key of the tree.
struct HaplogroupClassifier::SampleView {
    std::vector<char> carries;  // the sample carries the key
    std::vector<char> covers;   // the sample covers the key's position
    std::int64_t weight = 0;    // w(S) over the sample's mutations
};

HaplogroupClassifier::SampleView HaplogroupClassifier::view(const SampleProfile& profile) const {
    SampleView sample;
    const int keys = tree_.key_count();
    sample.carries.assign(keys, 0);
    sample.covers.assign(keys, 0);
    std::vector<char> covered_position(rcrs_length + 1, 0);
    for (const PositionRange& range : profile.covered())
        std::fill(covered_position.begin() + range.first, covered_position.begin() + range.last + 1, 1);
    for (int key = 0; key < keys; ++key) sample.covers[key] = covered_position[tree_.key_position(key)];
    for (const std::string& mutation : profile.keys()) {
        if (std::optional<int> key = tree_.key_index(mutation)) {
            sample.carries[*key] = 1;
            sample.weight += tree_.weight(2 * *key);
        }
    }
    return sample;
}

namespace {

// Adds (sign +1) or removes (-1) one expected item's share of the sums.
void account(Sums& sums, const Phylotree& tree, const std::vector<char>& carries, int item, int sign) {
    const int key = item / 2;
    const bool absence = item % 2 != 0;
    const std::int64_t weight = static_cast<std::int64_t>(sign) * tree.weight(item);
    sums.expected += weight;
    if (absence ? !carries[key] : carries[key]) {
        sums.found += weight;
        if (absence) sums.found_absences += weight;
    }
}

}  // namespace

HaplogroupCall HaplogroupClassifier::classify(const SampleProfile& profile) const {
    const SampleView sample = view(profile);
    // Parents precede children, so one pass builds each haplogroup's sums from its parent's.
    std::vector<Sums> sums(tree_.size());
    HaplogroupId best = 0;
    Fraction best_score{-1, 1};
    for (HaplogroupId id = 0; id < tree_.size(); ++id) {
        Sums& here = sums[id];
        if (tree_.parent(id) >= 0) here = sums[tree_.parent(id)];
        for (const Phylotree::Change& change : tree_.changes(id))
            if (sample.covers[change.item / 2]) account(here, tree_, sample.carries, change.item, change.sign);
        const Fraction score = kulczynski(here, sample.weight);
        if (score > best_score || (score == best_score && tree_.depth(id) < tree_.depth(best))) {
            best = id;
            best_score = score;
        }
    }
    return describe(profile, sample, best, best_score.value());
}

double HaplogroupClassifier::score(const SampleProfile& profile, HaplogroupId haplogroup) const {
    const SampleView sample = view(profile);
    Sums sums;
    for (int item : tree_.expected_items(haplogroup))
        if (sample.covers[item / 2]) account(sums, tree_, sample.carries, item, +1);
    return kulczynski(sums, sample.weight).value();
}

HaplogroupCall HaplogroupClassifier::describe(const SampleProfile& profile, const SampleView& sample, HaplogroupId haplogroup,
                                              double score) const {
    HaplogroupCall call{haplogroup, score, {}, {}};
    std::vector<char> expected_mutation(tree_.key_count(), 0);
    for (int item : tree_.expected_items(haplogroup)) {
        const int key = item / 2;
        const bool absence = item % 2 != 0;
        if (!absence) expected_mutation[key] = 1;
        if (sample.covers[key] && (absence ? sample.carries[key] : !sample.carries[key]))
            call.missing.push_back(tree_.item_text(item));
    }
    for (const std::string& mutation : profile.keys()) {
        std::optional<int> key = tree_.key_index(mutation);
        if (!key || !expected_mutation[*key]) call.private_found.push_back(mutation);
    }
    std::sort(call.missing.begin(), call.missing.end(), [](const std::string& a, const std::string& b) { return key_order(a, b); });
    return call;
}

}  // namespace keldo
