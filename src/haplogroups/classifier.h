#pragma once

#include <string>
#include <vector>

#include "haplogroups/phylotree.h"
#include "haplogroups/profile.h"

namespace keldo {

// The haplogroup a sample's profile fits best, and how well.
struct HaplogroupCall {
    HaplogroupId haplogroup = 0;
    double score = 0;                        // 0 to 1
    std::vector<std::string> missing;        // expected items the sample lacks ("16192T!": carries 16192T)
    std::vector<std::string> private_found;  // the sample's mutations its haplogroup does not expect
};

// Scores every haplogroup h of the tree against a profile S by the weighted Kulczynski measure
//   1/2 * ( w(S and E) / w(E) + w(S and E) / w(S) )
// where E is h's expected profile within the positions S covers, an expected absence X! counts
// as found (in S and E, and in S) when the sample lacks X, and w sums the tree's weights (a
// mutation no haplogroup expects weighs nothing). An empty side counts as fully matched. The
// best score wins; a tie goes to the shallower haplogroup, then to the one listed first.
class HaplogroupClassifier {
public:
    explicit HaplogroupClassifier(const Phylotree& tree) : tree_(tree) {}

    HaplogroupCall classify(const SampleProfile& profile) const;
    // The score of one haplogroup, as classify weighs it.
    double score(const SampleProfile& profile, HaplogroupId haplogroup) const;

private:
    struct SampleView;
    SampleView view(const SampleProfile& profile) const;
    HaplogroupCall describe(const SampleProfile& profile, const SampleView& sample, HaplogroupId haplogroup, double score) const;

    const Phylotree& tree_;
};

}  // namespace keldo
