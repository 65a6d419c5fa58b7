#pragma once

namespace keldo {

// The names of the files a run writes into its output folder, in one table: the writers'
// callers, the pictures and the tests all take them from here.

// The four files of every run.
inline constexpr const char* tree_file_name = "KELDO_tree.txt";
inline constexpr const char* dendrogram_file_name = "KELDO_dendrogram.txt";
inline constexpr const char* loci_file_name = "KELDO_loci.txt";
inline constexpr const char* alignment_file_name = "KELDO_Alignment.txt";

// The optimised tree (--optimize), in the tree-file format.
inline constexpr const char* optimized_tree_file_name = "KELDO_tree.optimized.txt";

// Exchange files.
inline constexpr const char* samples_file_name = "KELDO_samples.tsv";
// The Newick tree: with sample names when asked for, else (keldo-tree) with sequence indices.
inline constexpr const char* newick_file_name = "KELDO_tree.nwk";
inline constexpr const char* mutations_file_name = "KELDO_mutations.tsv";
inline constexpr const char* hsd_file_name = "KELDO_haplogrep.hsd";
inline constexpr const char* vcf_file_name = "KELDO.vcf";
inline constexpr const char* haplogroups_file_name = "KELDO_haplogroups.tsv";
inline constexpr const char* clades_file_name = "KELDO_clades.tsv";
inline constexpr const char* quality_file_name = "KELDO_quality.tsv";

// Pictures of the tree.
inline constexpr const char* html_view_file_name = "KELDO_tree.html";
inline constexpr const char* svg_view_file_name = "KELDO_tree.svg";
inline constexpr const char* auspice_file_name = "KELDO_auspice.json";

}  // namespace keldo
