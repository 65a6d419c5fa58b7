#pragma once

#include <vector>

namespace keldo {

class familytree;
class OutputFile;

// The two files that show every sequence in the tree's column frame, written from the tree
// itself a row or a band of columns at a time: no copy of all aligned rows is ever held.
// Both show the sequences whose index is below tree.nseq and that have a node, in index order.

// Those indices.
std::vector<int> aligned_indices(const familytree& tree);

// The aligned FASTA file: one record per sequence, named by its index, its row on one line.
void save_aligned_fasta(const familytree& tree, const char* path);
void save_aligned_fasta(const familytree& tree, OutputFile& out);

// The loci table of those sequences (slot k holds the k-th of them), each body row labelled
// with the reference position of its column. Put the tree into reference coordinates first.
void save_loci_table(const familytree& tree, const char* path);
void save_loci_table(const familytree& tree, OutputFile& out);

}  // namespace keldo
