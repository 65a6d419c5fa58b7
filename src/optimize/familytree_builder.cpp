#include "optimize/familytree_builder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tree/familytree.h"

namespace keldo {

namespace parsimony {

namespace {

void copy_frame(const familytree& from, familytree& to) {
    to.ncol = from.ncol;
    to.nseq = from.nseq;
    to.reserve_columns(static_cast<std::size_t>(from.ncol));
    const std::size_t size = static_cast<std::size_t>(from.ncol) + 1;
    std::memcpy(to.frame.comb_root.get(), from.frame.comb_root.get(), size);
    std::memcpy(to.frame.root_seq.get(), from.frame.root_seq.get(), size);
    for (auto array : {&ColumnFrame::loci_id, &ColumnFrame::pos_id, &ColumnFrame::crs_pos, &ColumnFrame::crs_ins})
        std::copy_n((from.frame.*array).get(), size, (to.frame.*array).get());
}

// Markers are kept in column order: built from the last change, each in front.
void add_markers(familytree& tree, phylonode* node, const std::vector<Change>& changes) {
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        node->markers->next = tree.new_marker(tree.frame.loci_id[it->column], it->from, it->to, node->markers->next);
}

}  // namespace

std::unique_ptr<familytree> build_familytree(const familytree& frame, const AlignedTree& aligned,
                                             const std::vector<std::vector<Change>>& changes,
                                             std::vector<phylonode*>* made) {
    auto result = std::make_unique<familytree>();
    familytree& tree = *result;
    copy_frame(frame, tree);
    const ParsimonyTree& shape = aligned.tree;
    // Parents before children, each node joined as soon as it exists: the tree owns it.
    std::vector<phylonode*> nodes(shape.size(), nullptr);
    auto create = [&](int v) {
        nodes[v] = tree.new_node(shape.seq_id[v]);
        if (shape.seq_id[v] >= 0) tree.set_node_of(shape.seq_id[v], nodes[v]);
    };
    create(0);
    familytree::join_tree(nodes[0], &tree.top, 0);
    const std::vector<int> order = shape.postorder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int v = *it;
        const int up = shape.parent[v];
        create(v);
        familytree::join_tree(nodes[v], nodes[up], shape.left[up] == v ? 0 : 1);
        add_markers(tree, nodes[v], changes[v]);
    }
    tree.count_all_nodes();
    if (made != nullptr) *made = std::move(nodes);
    return result;
}

}  // namespace parsimony

}  // namespace keldo
