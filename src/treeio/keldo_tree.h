#pragma once

#include "formats/export_options.h"

// keldo-tree: loads a tree file written by keldo and writes again, from the tree alone, the
// files of a keldo run (tree file, dendrogram, loci table, aligned FASTA) and a Newick file.

// The file names, as keldo writes them.
inline constexpr const char* tree_file_name = "KELDO_tree.txt";
inline constexpr const char* dendrogram_file_name = "KELDO_dendrogram.txt";
inline constexpr const char* loci_file_name = "KELDO_loci.txt";
inline constexpr const char* alignment_file_name = "KELDO_Alignment.txt";
inline constexpr const char* newick_file_name = "KELDO_tree.nwk";

// Writes the five files from the tree file at `tree_path` into `out_dir` (created when
// missing; "." for the working directory). Throws KeldoError for a file that cannot be read
// or written and for a tree that is not one of a keldo run (sequences 0..n-1, n >= 2).
// `exports` adds the exchange files; with its newick flag the Newick file is the named one.
void export_tree_files(const char* tree_path, const char* out_dir, const ExportSelection& exports = {});

// The command line: keldo-tree <tree file> [<output folder>]. Returns the exit status: 0 on
// success, 1 after an error (one line "keldo-tree: error: ..." on stderr), 2 for a wrong
// command line (the usage text on stderr).
int keldo_tree_main(int argc, char** argv);
