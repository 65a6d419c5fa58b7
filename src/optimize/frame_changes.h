#pragma once

#include <vector>

#include "optimize/parsimony_tree.h"

namespace keldo {

namespace parsimony {

// One change on a branch: the parent's letter and the node's letter in one frame column.
struct Change {
    int column;
    char from;
    char to;
};

// The changes on the branch above every node, over every column of the frame and in column
// order, for a most parsimonious assignment of inner letters (Fitch, ties as assign_states
// breaks them). Leaves and the root leaf keep their rows letter for letter (N, ambiguity
// codes and lower case included, each a change where it differs from the parent), so the
// rows rebuilt from the changes are the input rows. In a column no sequence holds a state
// in, inner nodes take the root's letter.
std::vector<std::vector<Change>> frame_changes(const AlignedTree& aligned);

}  // namespace parsimony

}  // namespace keldo
