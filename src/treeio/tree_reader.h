#pragma once

#include <cstdio>

namespace keldo {

class familytree;

// Reads the tree file at `path` (plain or gzip-compressed) into `tree`. Any tree the object
// held before is released first. A file that cannot be read or is malformed throws KeldoError
// naming it and leaves the tree empty (no nodes, nseq 0, ncol 0), never half-read.
void load_tree(familytree& tree, const char* path);

// The same from an open stream, `name` naming the source in error messages.
void load_tree_from_stream(familytree& tree, FILE* file, const char* name);

}  // namespace keldo
