#include "tree/familytree.h"

// Placeholder bodies until the tree file reader lands.
void familytree::load_tree(const char*) {}
void familytree::load_topology(FILE*, char*) {}
