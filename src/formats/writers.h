#pragma once

#include <ostream>

#include "formats/run_tree.h"

namespace keldo {

class RunProfiles;
struct RunHaplogroups;
struct CladeAges;

// The exchange files of a run, each written from the snapshot alone. The driver opens the
// files; a writer only fills the stream.

// KELDO_samples.tsv: one row per input sequence: index, name, header, role, source file,
// length, number of N, number of other letters that are not ACGT.
void write_samples_tsv(const RunTree& tree, std::ostream& out);

// KELDO_tree.nwk: rooted at the root sequence; leaves named by sample name, inner nodes by
// their stable ids, branch lengths are mutation events, each branch's changes in a FigTree
// comment [&mutations={263G,315.1C}].
void write_newick(const RunTree& tree, std::ostream& out);

// KELDO_tree.nwk as keldo-tree writes it without --newick, through the same writer: leaves
// labelled by input index, no inner labels and no comments; branch lengths are mutation events.
void write_index_newick(const RunTree& tree, std::ostream& out);

// KELDO_mutations.tsv: every sample and inner node with its differences from the reference
// in PhyloTree notation and its missing positions.
void write_mutations_tsv(const RunTree& tree, std::ostream& out);

// KELDO_haplogrep.hsd: the samples' profiles as HaploGrep input.
void write_hsd(const RunTree& tree, std::ostream& out);

// KELDO.vcf: VCF 4.2 on contig chrM, one haploid genotype per sample.
void write_vcf(const RunTree& tree, std::ostream& out);

// KELDO_haplogroups.tsv: one row per classified input sequence: index, sample, haplogroup,
// top_level, score (4 decimals), missing (expected mutations not found), private (found
// mutations not expected), missing_data (positions that are N or ambiguous, as ranges).
void write_haplogroups_tsv(const RunTree& tree, const RunHaplogroups& haplogroups, std::ostream& out);

// The same writers sharing the nodes' profiles, when several files are written. Given the
// run's haplogroups, the Newick comments of inner nodes name their clade
// ([&haplogroup="H2a",haplogroup_samples=12]), the mutations table gains a haplogroup column
// and the HSD file's Haplogroup column carries each call instead of "?".
// Given the clades' ages, a dated inner node's comment also carries age=<years>.
void write_newick(const RunTree& tree, RunProfiles& profiles, std::ostream& out,
                  const RunHaplogroups* haplogroups = nullptr, const CladeAges* ages = nullptr);
void write_mutations_tsv(const RunTree& tree, RunProfiles& profiles, std::ostream& out,
                         const RunHaplogroups* haplogroups = nullptr);
void write_hsd(const RunTree& tree, RunProfiles& profiles, std::ostream& out, const RunHaplogroups* haplogroups = nullptr);
void write_vcf(const RunTree& tree, RunProfiles& profiles, std::ostream& out);

}  // namespace keldo
