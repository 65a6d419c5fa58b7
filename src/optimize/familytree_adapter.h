#pragma once

#include <string>
#include <vector>

#include "optimize/parsimony_tree.h"

namespace keldo {

class familytree;

// The only place that reads a familytree for optimisation.
namespace parsimony {

// The topology and every sequence's aligned row (as its differences to the root's). The root sequence (the top node) becomes
// the root leaf; a sequence on a node with children becomes a leaf beside them; chains of
// single children are joined and a node with three children is split in two. Throws
// KeldoError when the top node holds no sequence or a sequence has no node.
AlignedTree read_aligned_tree(const familytree& source);

}  // namespace parsimony

}  // namespace keldo
