#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/output_names.h"
#include "formats/reference_rows.h"
#include "formats/written_exports.h"
#include "formats/clade_ages.h"
#include "formats/export_options.h"
#include "formats/node_profiles.h"
#include "platform/error.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

const std::string short_reference = "ACGTTGCAACGTTGCAACGTTGCAACGTTG";

// `count` substitutions starting at `first_column`, each to the letter after the reference's.
std::vector<RunMarker> substitutions(int first_column, int count) {
    std::vector<RunMarker> markers;
    for (int column = first_column; column < first_column + count; ++column) {
        const char from = short_reference[column];
        markers.push_back({column, from, from == 'A' ? 'C' : 'A'});
    }
    return markers;
}

// A tree over the short reference whose last two inputs are the reference (a leaf on the root
// without changes) and the root sequence (on the root node); the samples are inputs 0..n-1.
RunTree tree_with_samples(int sample_count) {
    RunTree tree;
    tree.root_row = short_reference;
    tree.reference = sample_count;
    tree.root = sample_count + 1;
    for (int input = 0; input < sample_count + 2; ++input) {
        const std::string name = "s" + std::to_string(input);
        tree.samples.push_back({name, name, "t.fasta"});
    }
    tree.node_of_input.assign(sample_count + 2, -1);
    return tree;
}

void add_node(RunTree& tree, int parent, int input, std::vector<RunMarker> markers) {
    const int index = static_cast<int>(tree.nodes.size());
    tree.nodes.push_back({parent, input, "node" + std::to_string(index), static_cast<int>(markers.size()), std::move(markers)});
    if (input >= 0) tree.node_of_input[input] = index;
}

std::vector<RhoStatistic> statistics_of(const RunTree& tree) {
    const ProfileTree profiles = node_profiles(tree, IndelPlacement::three_prime);
    return rho_statistics(tree, dated_branch_substitutions(tree, profiles));
}

}  // namespace

// Four samples straight below the root with 1, 2, 3 and 2 substitutions:
// rho = 8/4 = 2, sigma^2 = (1 + 2 + 3 + 2) * 1^2 / 4^2.
TEST(CladeAges, StarTreeRhoAndSigma) {
    RunTree tree = tree_with_samples(4);
    add_node(tree, -1, 5, {});
    add_node(tree, 0, 0, substitutions(0, 1));
    add_node(tree, 0, 1, substitutions(2, 2));
    add_node(tree, 0, 2, substitutions(5, 3));
    add_node(tree, 0, 3, substitutions(9, 2));
    add_node(tree, 0, 4, {});  // the reference: not a sample
    const std::vector<RhoStatistic> stats = statistics_of(tree);
    EXPECT_EQ(stats[0].samples, 4);
    EXPECT_DOUBLE_EQ(stats[0].rho, 2.0);
    EXPECT_DOUBLE_EQ(stats[0].sigma, std::sqrt(8.0) / 4.0);
    EXPECT_EQ(stats[5].samples, 0);
}

// root -1-> a -2-> x;  a -1-> b -1-> y;  b -3-> z.  Each inner node's rho and sigma by hand:
//   root: distances 3, 3, 5;  sigma^2 = (1*9 + 2*1 + 1*4 + 1*1 + 3*1) / 9 = 19/9
//   a:    distances 2, 2, 4;  sigma^2 = (2 + 4 + 1 + 3) / 9 = 10/9
//   b:    distances 1, 3;     sigma^2 = (1 + 3) / 4
// z also carries a deletion, N and a change at a position b lacks: none of them counts.
TEST(CladeAges, CaterpillarRhoAndSigma) {
    RunTree tree = tree_with_samples(3);
    add_node(tree, -1, 4, {});
    add_node(tree, 0, -1, substitutions(0, 1));  // a
    add_node(tree, 1, 0, substitutions(2, 2));   // x
    add_node(tree, 1, -1, substitutions(5, 1));  // b
    add_node(tree, 3, 1, substitutions(7, 1));   // y
    std::vector<RunMarker> z = substitutions(10, 3);
    z.push_back({20, short_reference[20], '-'});
    z.push_back({25, short_reference[25], 'N'});
    add_node(tree, 3, 2, z);  // z
    add_node(tree, 0, 3, {});  // the reference
    const std::vector<RhoStatistic> stats = statistics_of(tree);
    const struct {
        int node;
        int samples;
        double rho;
        double sigma;
    } expected[] = {{0, 3, 11.0 / 3, std::sqrt(19.0) / 3}, {1, 3, 8.0 / 3, std::sqrt(10.0) / 3}, {3, 2, 2.0, 1.0}, {5, 1, 0, 0}};
    for (const auto& e : expected) {
        EXPECT_EQ(stats[e.node].samples, e.samples) << e.node;
        EXPECT_DOUBLE_EQ(stats[e.node].rho, e.rho) << e.node;
        EXPECT_DOUBLE_EQ(stats[e.node].sigma, e.sigma) << e.node;
    }
}

// A missing position in the child, a substitution the child loses back to the reference's
// letter, and the positions the calibration leaves out.
TEST(CladeAges, WhatABranchCounts) {
    RunTree tree = tree_with_samples(2);
    add_node(tree, -1, 3, {});
    add_node(tree, 0, -1, substitutions(0, 3));
    std::vector<RunMarker> back = {{0, 'C', 'A'}};  // back to the reference's A: counts
    back.push_back({1, 'A', 'N'});                   // missing in the sample: does not
    add_node(tree, 1, 0, back);
    add_node(tree, 1, 1, {});
    add_node(tree, 0, 2, {});
    const ProfileTree profiles = node_profiles(tree, IndelPlacement::three_prime);
    EXPECT_EQ(dated_branch_substitutions(tree, profiles), (std::vector<int>{0, 3, 1, 0, 0}));

    for (int position : {16182, 16183, 16194, 16519}) EXPECT_FALSE(dated_position(position)) << position;
    for (int position : {73, 16181, 16189, 16223}) EXPECT_TRUE(dated_position(position)) << position;
}

// The corrected clock runs faster near the present (about 2,560 years a substitution) and
// approaches 3,624 years a substitution for old clades.
TEST(CladeAges, WholeGenomeClockCorrection) {
    EXPECT_EQ(soares_whole_genome_years(0), 0);
    EXPECT_NEAR(soares_whole_genome_years(0.001) / 0.001, 0.7071 * 3624, 1.0);
    EXPECT_NEAR(soares_whole_genome_years(1), 2585.4, 0.5);
    EXPECT_NEAR(soares_whole_genome_years(50) / 50, 0.9111 * 3624, 1.0);
    EXPECT_GT(soares_whole_genome_years(200) / 200, 0.99 * 3624);
    double previous = 0;
    for (double rho = 0.5; rho < 120; rho += 0.5) {
        const double years = soares_whole_genome_years(rho);
        EXPECT_GT(years, previous) << rho;
        previous = years;
    }
}

// A change is synonymous when every rCRS gene covering it keeps its amino acid in the
// vertebrate mitochondrial code, read on the gene's strand; stop codons, a gene's incomplete
// last codon, codons with an unknown letter and positions outside the genes never are.
TEST(CladeAges, SynonymousChanges) {
    const std::string& rcrs = rcrs_letters();
    const auto rcrs_letter = [&rcrs](int position) { return rcrs[position - 1]; };
    const struct {
        int position;
        char letter;
        bool synonymous;
        const char* why;
    } cases[] = {
        {3309, 'G', true, "ND1's first codon ATA to ATG: both Met in this code"},
        {3307, 'G', false, "ATA to GTA: Met to Val"},
        {5906, 'A', true, "COX1's first codon ATG to ATA"},
        {14671, 'T', true, "ND6's first codon (other strand) ATG to ATA"},
        {14673, 'C', false, "ND6's first codon ATG to GTG"},
        {8269, 'A', false, "COX2's stop codon TAG"},
        {4262, 'C', false, "ND1's incomplete last codon"},
        {16000, 'T', false, "the control region"},
        {3106, 'T', false, "16S rRNA"},
    };
    for (const auto& c : cases) EXPECT_EQ(synonymous_change(c.position, c.letter, rcrs_letter), c.synonymous) << c.why;
    const auto unknown_neighbour = [&rcrs](int position) { return position == 3307 ? 'N' : rcrs[position - 1]; };
    EXPECT_FALSE(synonymous_change(3309, 'G', unknown_neighbour));
    EXPECT_EQ(soares_synonymous_years(2.5), 2.5 * 7884);
}

// rCRS as root and reference; below an inner node, "a" with 15314A (H2a2a1a) and "b" with
// 9299G and a hotspot change 16519C that does not count: rho 1, sigma sqrt(2)/2 for both
// the inner node and the root, which name H2a2a1. The ages: the clock at 1, at 0 (1 - 1.39
// is below 0) and at 2.386.
TEST(CladeAges, CladesFileAndNewickAges) {
    RunTree tree;
    tree.root_row = rcrs_letters();
    tree.reference = 2;
    tree.root = 3;
    tree.samples = {{"a", "a", "s.fasta"}, {"b", "b", "s.fasta"}, {"rCRS", "rCRS", "r.fasta"}, {"top", "top", "o.fasta"}};
    const std::vector<RunMarker> b_markers{{9298, 'A', 'G'}, {16518, 'T', 'C'}};
    tree.nodes = {{-1, 3, "node0", 0, {}},
                  {0, -1, "node1", 0, {}},
                  {1, 0, "node2", 1, {{15313, 'G', 'A'}}},
                  {1, 1, "node3", 2, b_markers},
                  {0, 2, "node4", 0, {}}};
    tree.node_of_input = {2, 3, 4, 0};
    ExportSelection selection;
    selection.newick = selection.ages = true;
    const std::string row = "\tH2a2a1\t2\t1.0000\t0.7071\t2585\t0\t6244\n";
    EXPECT_EQ(written(tree, selection, clades_file_name),
              "node\thaplogroup\tsamples\trho\tsigma\tage\tage_low\tage_high\nnode0" + row + "node1" + row);
    EXPECT_EQ(written(tree, selection, newick_file_name),
              "((a[&mutations={15314A}]:1,b[&mutations={9299G,16519C}]:2)node1[&age=2585]:0,rCRS:0,top:0)node0[&age=2585];\n");
    selection.ages = false;
    EXPECT_EQ(written(tree, selection, clades_file_name), "(not written)");
}
