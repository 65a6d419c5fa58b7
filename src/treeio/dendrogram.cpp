#include "tree/familytree.h"

// Placeholder bodies until the dendrogram lands.
void familytree::print_one_marker(FILE*, int) const {}
void familytree::print_one_node(FILE*, const phylonode*) const {}
void familytree::print_tree_from_node(FILE*, const phylonode*, int) {}
void familytree::print_tree_to_file(const char*) {}
