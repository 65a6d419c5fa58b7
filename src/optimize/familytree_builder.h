#pragma once

#include <memory>
#include <vector>

#include "optimize/frame_changes.h"
#include "optimize/parsimony_tree.h"

namespace keldo {

class familytree;
class phylonode;

namespace parsimony {

// A new mutation tree with the topology of `aligned` and the given branch changes, in the
// column frame of `frame` (columns, site ids, reference coordinates, combined root). Inner
// nodes hold no sequence; the root sequence is the top node, as in a re-rooted keldo tree.
// `made`, when given, receives the new tree's node of every node of `aligned.tree`.
std::unique_ptr<familytree> build_familytree(const familytree& frame, const AlignedTree& aligned,
                                             const std::vector<std::vector<Change>>& changes,
                                             std::vector<phylonode*>* made = nullptr);

}  // namespace parsimony

}  // namespace keldo
