#include "tree/familytree.h"

// Placeholder bodies until the tree file writer lands.
void familytree::save_tree_from_node(FILE*, const phylonode*) const {}
void familytree::save_tree(const char*) const {}
