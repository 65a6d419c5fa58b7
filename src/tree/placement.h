#pragma once

namespace keldo {

class familytree;
class phylonode;

// The part of familytree::add_tree that follows the merge: puts the sequence that the last
// merge left in `new_seq` into a tree that already has its root, as sequence `index`
// (0 to 1999, not yet in the tree). add_tree adds the count.
// Kept apart so that placement can be driven from a frame merged with a known edit script.
void place_merged_sequence(familytree& tree, int index);

// The node that the merged sequence in `new_seq` goes beside: the first node in pre-order
// with the lowest (avalue, bvalue), the same node as familytree::calculate_abvalue_from_node
// finds from the root, but through the tree's placement index, which is made on first use.
// Leaves the nodes' avalue and bvalue fields as they were.
phylonode* find_best_node(familytree& tree);

}  // namespace keldo
