#include "tree/familytree.h"

// Placeholder bodies until placement lands.
phylonode* familytree::calculate_abvalue_from_node(phylonode* node) { return node; }
void familytree::add_tree(const char*, int) {}
