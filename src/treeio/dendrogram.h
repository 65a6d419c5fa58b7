#pragma once

#include <cstdio>

namespace keldo {

class familytree;
class OutputFile;
class phylonode;

// The dendrogram: the tree drawn as text, each drawn node with the mutations of the branch
// above it in reference coordinates. The tree must be counted (finish_tree does it for a run,
// the caller after loading a tree file) and in reference coordinates; it is only read.

// A site as its reference position, with ".k" for the k-th column of an insertion after it.
void print_one_marker(const familytree& tree, FILE* file, int site);
// The mutations of the branch above `node`, each followed by ", ".
void print_one_node(const familytree& tree, FILE* file, const phylonode* node);
// The subtree of `node`, its drawing indented by `depth` levels.
void print_tree_from_node(const familytree& tree, FILE* file, const phylonode* node, int depth);
// The whole tree's dendrogram.
void print_tree_to_file(const familytree& tree, const char* path);
void print_tree_to_file(const familytree& tree, OutputFile& out);

}  // namespace keldo
