#pragma once

#include "driver/optimize_stage.h"
#include "formats/export_options.h"

#include <string>

namespace keldo {

// keldo-tree: loads a tree file written by keldo and writes again, from the tree alone, the
// files of a keldo run (tree file, dendrogram, loci table, aligned FASTA) and a Newick file.

// Writes the five files from the tree file at `tree_path` into `out_dir` ("" for the working
// directory; created when missing), all or none. Throws KeldoError for a file that cannot be
// read or written and for a tree that is not one of a keldo run (sequences 0..n-1, n >= 2).
// Without `alignment_files` the loci table and the aligned FASTA file are left out.
void export_tree_files(const std::string& tree_path, const std::string& out_dir, const ExportSelection& added = {},
                       const OptimizeRequest& optimize = {}, bool alignment_files = true);

// The command line: keldo-tree [options] <tree file> [<output folder>]. Returns the exit
// status: 0 on success, 1 after an error (one line "keldo-tree: error: ..." on stderr), 2 for
// a command line it cannot take.
int keldo_tree_main(int argc, char** argv);

}  // namespace keldo
