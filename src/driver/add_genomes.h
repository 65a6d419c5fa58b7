#pragma once

#include <string>

#include "driver/optimize_stage.h"
#include "formats/export_options.h"

namespace keldo {

// keldo-tree --add: grows a saved tree with new genomes instead of building it again.
//
// The tree file of n sequences numbers its samples 0..n-3, the reference n-2 and the root
// n-1, and every reader of a tree file relies on the last two being the reference and the
// root. The k new genomes therefore take the indices n-2..n+k-3, right after the old samples,
// and the reference and the root move to n+k-2 and n+k-1: each old sample keeps its index,
// and the tree is numbered as a run of the old samples, then the new ones, would number it.

// Reads the new genomes from `source` (a FASTA file, a folder of *.fasta files, a VCF/BCF
// file or an HSD file; variant files are applied to the tree's own reference row), places
// each as a run places a sequence, and writes the four files of a run (and the selected
// exchange files, named from the names file plus the new genomes' names) into `out_dir`, all
// or none. Genomes that mostly share few seed anchors with the tree's reference (a tree built
// from another reference) are refused before anything is placed or written. With `threads`
// above 1, helpers align the genomes ahead as in a run; the files are the same for every
// count. Without `alignment_files` the loci table and the aligned FASTA file are left out.
// Returns the number of genomes added. Throws KeldoError naming the file and the
// problem.
int add_to_tree(const std::string& source, const std::string& tree_path, const std::string& out_dir,
                const ExportSelection& added = {}, const OptimizeRequest& optimize = {}, int threads = 1,
                bool quiet = false, bool alignment_files = true);

}  // namespace keldo
