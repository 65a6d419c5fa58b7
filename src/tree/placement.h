#pragma once

class familytree;

// The part of familytree::add_tree that follows the merge: puts the sequence that the last
// merge left in `new_seq` into a tree that already has its root, as sequence `index`
// (0 to 1999, not yet in the tree). add_tree adds the count.
// Kept apart so that placement can be driven from a frame merged with a known edit script.
void place_merged_sequence(familytree& tree, int index);
