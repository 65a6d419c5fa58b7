#include "formats/clade_ages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <utility>

#include "formats/node_profiles.h"
#include "formats/run_haplogroups.h"
#include "variants/branch_changes.h"

namespace {

// The state of every reference position where a profile differs from the reference or has
// no base (inserted letters aside), sorted by position.
using PositionStates = std::vector<std::pair<int, char>>;

PositionStates position_states(const VariantProfile& profile) {
    PositionStates states;
    for (const auto& [site, state] : site_states(profile))
        if (site.second == 0) states.push_back({site.first, state});
    return states;
}

// A position where one end holds the reference's letter has state 0 at that end.
bool counted_change(int position, char parent, char child) {
    if (parent == child || !dated_position(position)) return false;
    for (char state : {parent, child})
        if (state == missing_state || state == deleted_state) return false;
    return true;
}

// Dated substitutions between two sorted state lists (a merge of the two).
int substitutions_between(const PositionStates& parent, const PositionStates& child) {
    int count = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < parent.size() || j < child.size()) {
        const int p = i < parent.size() ? parent[i].first : std::numeric_limits<int>::max();
        const int c = j < child.size() ? child[j].first : std::numeric_limits<int>::max();
        const int position = std::min(p, c);
        const char from = p == position ? parent[i++].second : 0;
        const char to = c == position ? child[j++].second : 0;
        count += counted_change(position, from, to);
    }
    return count;
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

bool dated_position(int position) {
    return position != 16182 && position != 16183 && position != 16194 && position != 16519;
}

std::vector<int> dated_branch_substitutions(const RunTree& tree, const ProfileTree& profiles) {
    std::vector<PositionStates> states;
    states.reserve(profiles.size());
    for (int node = 0; node < profiles.size(); ++node) states.push_back(position_states(profiles.profile(node)));
    std::vector<int> counts(tree.nodes.size(), 0);
    for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
        const int parent = tree.nodes[node].parent;
        if (parent >= 0) counts[node] = substitutions_between(states[parent], states[node]);
    }
    return counts;
}

std::vector<RhoStatistic> rho_statistics(const RunTree& tree, const std::vector<int>& branch_substitutions) {
    const std::size_t size = tree.nodes.size();
    std::vector<int> samples(size, 0);
    std::vector<double> path_sum(size, 0);     // sum over the samples below of their distance to the node
    std::vector<double> weighted_sq(size, 0);  // sum over the branches below of m_b * n_b^2
    // Pre-order puts every child after its parent: one pass backwards sees children first.
    for (std::size_t i = size; i-- > 0;) {
        const RunNode& node = tree.nodes[i];
        if (node.input >= 0 && tree.role(node.input) == SampleRole::sample) ++samples[i];
        if (node.parent < 0) continue;
        const double m = branch_substitutions[i];
        const double n = samples[i];
        samples[node.parent] += samples[i];
        path_sum[node.parent] += path_sum[i] + m * n;
        weighted_sq[node.parent] += weighted_sq[i] + m * n * n;
    }
    std::vector<RhoStatistic> statistics(size);
    for (std::size_t i = 0; i < size; ++i) {
        const double n = samples[i];
        statistics[i].samples = samples[i];
        if (samples[i] == 0) continue;
        statistics[i].rho = path_sum[i] / n;
        statistics[i].sigma = std::sqrt(weighted_sq[i]) / n;
    }
    return statistics;
}

double soares_whole_genome_years(double rho) {
    return std::exp(-std::exp(-0.0263 * (rho + 40.2789))) * rho * 3624.0;
}

CladeAges date_clades(const RunTree& tree, RunProfiles& profiles, const RunHaplogroups& haplogroups) {
    const std::vector<int> substitutions = dated_branch_substitutions(tree, profiles.at(IndelPlacement::three_prime));
    const std::vector<RhoStatistic> statistics = rho_statistics(tree, substitutions);
    const auto children = tree.children();
    CladeAges ages;
    ages.years_of_node.resize(tree.nodes.size());
    for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
        const RhoStatistic& s = statistics[node];
        if (children[node].empty() || haplogroups.node_label[node].empty() || s.samples == 0) continue;
        CladeAge age{static_cast<int>(node), haplogroups.node_label[node], s, soares_whole_genome_years(s.rho),
                     soares_whole_genome_years(std::max(0.0, s.rho - 1.96 * s.sigma)),
                     soares_whole_genome_years(s.rho + 1.96 * s.sigma)};
        ages.years_of_node[node] = age.years;
        ages.clades.push_back(std::move(age));
    }
    return ages;
}

void write_clades_tsv(const RunTree& tree, const CladeAges& ages, std::ostream& out) {
    out << "node\thaplogroup\tsamples\trho\tsigma\tage\tage_low\tage_high\n";
    for (const CladeAge& clade : ages.clades)
        out << tree.nodes[clade.node].id << '\t' << clade.haplogroup << '\t' << clade.statistic.samples << '\t'
            << fixed(clade.statistic.rho, 4) << '\t' << fixed(clade.statistic.sigma, 4) << '\t' << fixed(clade.years, 0)
            << '\t' << fixed(clade.low, 0) << '\t' << fixed(clade.high, 0) << '\n';
}
