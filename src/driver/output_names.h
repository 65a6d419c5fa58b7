#pragma once

// The names of the files a run writes into its output folder.
inline constexpr const char* tree_file_name = "KELDO_tree.txt";
inline constexpr const char* dendrogram_file_name = "KELDO_dendrogram.txt";
inline constexpr const char* loci_file_name = "KELDO_loci.txt";
inline constexpr const char* alignment_file_name = "KELDO_Alignment.txt";
// Written by keldo-tree only.
inline constexpr const char* newick_file_name = "KELDO_tree.nwk";
