#pragma once

#include <cstdio>

class familytree;

// Reads a whole tree file from an open stream into `tree` (what familytree::load_tree does
// after opening the file). `name` names the source in error messages. Any tree the object
// held before is released first. A malformed file throws KeldoError and leaves the tree
// empty (no nodes, nseq 0, ncol 0), never half-read.
void load_tree_from_stream(familytree& tree, FILE* file, const char* name);
