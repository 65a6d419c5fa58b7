#include "tree/familytree.h"

// Placeholder bodies until mutation counting lands.
int familytree::count_one_node(const phylonode*) const { return 0; }
void familytree::count_nodes(phylonode*) {}
void familytree::count_all_nodes() {}
