#pragma once

#include <cstdio>

namespace keldo {

class familytree;
class OutputFile;
class phylonode;

// The tree file: a header, the topology with every branch's markers, the runs of site ids
// over the columns, the combined root and the root's sequence. The tree is only read.

// "(left,right)id:nmut<markers>" for the subtree of `node`.
void save_tree_from_node(FILE* file, const phylonode* node);
void save_tree(const familytree& tree, const char* path);
void save_tree(const familytree& tree, OutputFile& out);

}  // namespace keldo
