#include "formats/clade_ages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string_view>
#include <utility>

#include "formats/node_profiles.h"
#include "formats/run_haplogroups.h"
#include "variants/branch_changes.h"

namespace keldo {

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

// A protein-coding gene of rCRS: its first and last position and its strand.
struct CodingGene {
    int first;
    int last;
    bool forward;
};

// The 13 protein-coding genes of the rCRS annotation (GenBank NC_012920): ND1, ND2, COX1,
// COX2, ATP8, ATP6, COX3, ND3, ND4L, ND4, ND5, ND6 (on the other strand) and CYB. ATP8 and
// ATP6, ND4L and ND4 overlap; six genes end in an incomplete stop codon that polyadenylation
// completes.
constexpr CodingGene coding_genes[] = {
    {3307, 4262, true},   {4470, 5511, true},   {5904, 7445, true},   {7586, 8269, true},   {8366, 8572, true},
    {8527, 9207, true},   {9207, 9990, true},   {10059, 10404, true}, {10470, 10766, true}, {10760, 12137, true},
    {12337, 14148, true}, {14149, 14673, false}, {14747, 15887, true},
};

// The vertebrate mitochondrial code (NCBI table 2): the amino acid of each codon, its bases
// in the order T, C, A, G; '*' is a stop (TAA, TAG, AGA, AGG).
constexpr std::string_view mitochondrial_code = "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG";

int base_index(char base) {
    switch (base) {
    case 'T': return 0;
    case 'C': return 1;
    case 'A': return 2;
    case 'G': return 3;
    default: return -1;
    }
}

char complement(char base) {
    switch (base) {
    case 'A': return 'T';
    case 'C': return 'G';
    case 'G': return 'C';
    case 'T': return 'A';
    default: return 'N';
    }
}

// The amino acid of a codon, or 0 when a letter is no base.
char amino_acid(const char codon[3]) {
    int index = 0;
    for (int k = 0; k < 3; ++k) {
        const int base = base_index(codon[k]);
        if (base < 0) return 0;
        index = 4 * index + base;
    }
    return mitochondrial_code[static_cast<std::size_t>(index)];
}

// Whether the change keeps the amino acid of the gene's codon at `position`; false for a
// stop codon and for the incomplete last codon.
bool synonymous_in(const CodingGene& gene, int position, char letter, const std::function<char(int)>& codon_letter) {
    // The codon's positions in reading order: forward from its first base, or backward on the
    // other strand, where each letter reads as its complement.
    const int offset = gene.forward ? (position - gene.first) % 3 : (gene.last - position) % 3;
    const int start = gene.forward ? position - offset : position + offset;
    const int step = gene.forward ? 1 : -1;
    if (gene.forward ? start + 2 > gene.last : start - 2 < gene.first) return false;
    char before[3];
    char after[3];
    for (int k = 0; k < 3; ++k) {
        const int at = start + step * k;
        const char upper = codon_letter(at);
        const char changed = at == position ? letter : upper;
        before[k] = gene.forward ? upper : complement(upper);
        after[k] = gene.forward ? changed : complement(changed);
    }
    const char from = amino_acid(before);
    return from != 0 && from != '*' && from == amino_acid(after);
}

// The letter at `position` in a sequence given by its states against the reference.
char letter_at(const PositionStates& states, const std::string& reference, int position) {
    const auto found = std::lower_bound(states.begin(), states.end(), std::pair<int, char>{position, 0});
    if (found != states.end() && found->first == position) return found->second;
    return position >= 1 && position <= static_cast<int>(reference.size()) ? reference[position - 1] : 'N';
}

// Dated substitutions between two sorted state lists (a merge of the two). With the
// synonymous clock a change counts when it keeps the amino acid in the parent's codons;
// several changes in one codon on one branch are each judged against the parent's codon.
int substitutions_between(const PositionStates& parent, const PositionStates& child, AgeClock clock,
                          const std::string& reference) {
    const auto parent_letter = [&](int at) { return letter_at(parent, reference, at); };
    int count = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < parent.size() || j < child.size()) {
        const int p = i < parent.size() ? parent[i].first : std::numeric_limits<int>::max();
        const int c = j < child.size() ? child[j].first : std::numeric_limits<int>::max();
        const int position = std::min(p, c);
        const char from = p == position ? parent[i++].second : 0;
        const char to = c == position ? child[j++].second : 0;
        if (!counted_change(position, from, to)) continue;
        if (clock == AgeClock::synonymous) {
            const char letter = to != 0 ? to : letter_at({}, reference, position);
            if (!synonymous_change(position, letter, parent_letter)) continue;
        }
        ++count;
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

bool synonymous_change(int position, char letter, const std::function<char(int)>& codon_letter) {
    bool in_gene = false;
    for (const CodingGene& gene : coding_genes) {
        if (position < gene.first || position > gene.last) continue;
        if (!synonymous_in(gene, position, letter, codon_letter)) return false;
        in_gene = true;
    }
    return in_gene;
}

std::vector<int> dated_branch_substitutions(const RunTree& tree, const ProfileTree& profiles,
                                            AgeClock clock, const std::string& reference) {
    // Nodes come in pre-order: only the states of the current node's ancestors are kept, so
    // memory follows the tree's depth, not its size.
    std::vector<bool> has_children(tree.nodes.size(), false);
    for (const RunNode& node : tree.nodes)
        if (node.parent >= 0) has_children[static_cast<std::size_t>(node.parent)] = true;
    std::vector<std::pair<int, PositionStates>> ancestors;
    std::vector<int> counts(tree.nodes.size(), 0);
    for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
        const int parent = tree.nodes[node].parent;
        while (!ancestors.empty() && ancestors.back().first != parent) ancestors.pop_back();
        PositionStates states = position_states(profiles.profile(static_cast<int>(node)));
        if (parent >= 0 && !ancestors.empty())
            counts[node] = substitutions_between(ancestors.back().second, states, clock, reference);
        if (has_children[node]) ancestors.emplace_back(static_cast<int>(node), std::move(states));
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

double soares_synonymous_years(double rho) { return rho * 7884.0; }

CladeAges date_clades(const RunTree& tree, RunProfiles& profiles, const RunHaplogroups& haplogroups, AgeClock clock) {
    const std::string reference = ungapped_reference(reference_row(tree));
    const std::vector<int> substitutions =
        dated_branch_substitutions(tree, profiles.at(IndelPlacement::three_prime), clock, reference);
    const auto years = clock == AgeClock::synonymous ? soares_synonymous_years : soares_whole_genome_years;
    const std::vector<RhoStatistic> statistics = rho_statistics(tree, substitutions);
    const auto children = tree.children();
    CladeAges ages;
    ages.years_of_node.resize(tree.nodes.size());
    for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
        const RhoStatistic& s = statistics[node];
        if (children[node].empty() || haplogroups.node_label[node].empty() || s.samples == 0) continue;
        CladeAge age{static_cast<int>(node), haplogroups.node_label[node], s, years(s.rho),
                     years(std::max(0.0, s.rho - 1.96 * s.sigma)), years(s.rho + 1.96 * s.sigma)};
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

}  // namespace keldo
