#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "formats/run_tree.h"
#include "variants/profile_tree.h"

namespace keldo {

class RunProfiles;
struct RunHaplogroups;

// Ages of the run's named clades by the rho statistic.
//
// For a node with n samples below it, rho is the mean number of substitutions on the paths
// from the node down to each sample, and its variance (Saillard et al. 2000) sums, over the
// branches b below the node, m_b * n_b^2 / n^2, where m_b is the number of substitutions on b
// and n_b the samples below b. Only the samples of the run count (not its reference or root).
//
// What a branch counts follows the calibrations of Soares et al. 2009: base substitutions only
// (no insertion or deletion), positions 16182, 16183, 16194 and 16519 left out, and no change
// where either end has missing data or a deletion. Their synonymous clock counts, of these,
// only the changes in the 13 protein-coding genes that keep the protein as it is.

// The clock that turns rho into years.
enum class AgeClock {
    whole_genome,  // every dated substitution, corrected for purifying selection
    synonymous,    // synonymous substitutions alone, which selection leaves alone: a plain rate
};

// Whether a substitution at `position` is counted for dating.
bool dated_position(int position);

// Whether changing `position` to `letter` in the sequence `codon_letter` reads (a function
// giving the letter at any position) leaves every protein-coding gene of rCRS that covers the
// position coding the same amino acid, in the vertebrate mitochondrial code. False outside
// the genes, in stop codons, in a gene's incomplete last codon and for codons with a letter
// other than A, C, G or T. The genes are those of the rCRS annotation (GenBank NC_012920).
bool synonymous_change(int position, char letter, const std::function<char(int)>& codon_letter);

// The dated substitutions of the branch above every node (0 at the root), by node index; with
// the synonymous clock only the synonymous ones, judged in the codons of the branch's upper
// end. `reference` holds the reference's letters.
std::vector<int> dated_branch_substitutions(const RunTree& tree, const ProfileTree& profiles,
                                            AgeClock clock = AgeClock::whole_genome, const std::string& reference = "");

// Rho and its standard error for one node.
struct RhoStatistic {
    int samples = 0;  // samples of the run below the node, itself included
    double rho = 0;
    double sigma = 0;
};

// The statistic of every node, from the dated substitutions of every branch.
std::vector<RhoStatistic> rho_statistics(const RunTree& tree, const std::vector<int>& branch_substitutions);

// The whole-genome clock of Soares et al. 2009: one substitution every 3,624 years, corrected
// for purifying selection, which removes more of the recent changes than of the old:
//   t = exp(-exp(-0.0263 * (rho + 40.2789))) * rho * 3624 years.
double soares_whole_genome_years(double rho);

// The synonymous clock of Soares et al. 2009: one synonymous substitution every 7,884 years.
double soares_synonymous_years(double rho);

struct CladeAge {
    int node = -1;
    std::string haplogroup;
    RhoStatistic statistic;
    double years = 0;
    double low = 0;   // the clock at rho - 1.96 sigma (not below 0)
    double high = 0;  // the clock at rho + 1.96 sigma
};

struct CladeAges {
    std::vector<CladeAge> clades;          // every inner node with a haplogroup and samples, in pre-order
    std::vector<std::optional<double>> years_of_node;  // by node index, for the clades above
};

// The ages of every named inner node of the run, by the given clock.
CladeAges date_clades(const RunTree& tree, RunProfiles& profiles, const RunHaplogroups& haplogroups,
                      AgeClock clock = AgeClock::whole_genome);

// KELDO_clades.tsv: node, haplogroup, samples, rho, sigma, age and its 95% interval in years.
void write_clades_tsv(const RunTree& tree, const CladeAges& ages, std::ostream& out);

}  // namespace keldo
