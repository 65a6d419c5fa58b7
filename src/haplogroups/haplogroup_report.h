#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "haplogroups/classifier.h"
#include "haplogroups/clades.h"
#include "haplogroups/phylotree.h"

namespace keldo {

// Scores below this mark a sample as probably contaminated, mixed or partial.
constexpr double low_haplogroup_score = 0.8;

// KELDO_haplogroups.tsv: a header line, then one line per sample, tab-separated:
//   index      the sample's place in `names` (its input index when the driver passes all)
//   sample     its name
//   haplogroup the PhyloTree 17 haplogroup that fits best
//   top_level  that haplogroup's top-level group (L0 ... L6, M, N, R, H, U, ...)
//   score      the weighted Kulczynski score, 4 decimals
//   missing    expected mutations the sample lacks, blank-separated ("X!": carries X, a
//              back mutation expected it gone)
//   private    the sample's mutations its haplogroup does not expect (hotspots left out)
// `names` and `calls` run in parallel.
void write_haplogroup_table(std::ostream& out, const Phylotree& tree, const std::vector<std::string>& names,
                            const std::vector<HaplogroupCall>& calls);
// The same into a file; throws KeldoError naming the file when it cannot be written.
void write_haplogroup_file(const std::string& path, const Phylotree& tree, const std::vector<std::string>& names,
                           const std::vector<HaplogroupCall>& calls);

// The end-of-run summary, one line each: the number of samples; samples per top-level
// haplogroup, most first; the samples scoring below low_haplogroup_score; the haplogroups
// split over several clades of the tree (when `splits` is given).
std::vector<std::string> haplogroup_summary(const Phylotree& tree, const std::vector<std::string>& names,
                                            const std::vector<HaplogroupCall>& calls,
                                            const std::vector<SplitHaplogroup>& splits = {});

// Table cells shared by the haplogroup tables: items joined by `separator`, a score to four
// decimals.
std::string joined(const std::vector<std::string>& items, const char* separator = " ");
std::string four_decimals(double value);

}  // namespace keldo
