#include "formats/node_profiles.h"

#include "formats/unplain_columns.h"
#include "haplogroups/bundled_phylotree.h"

namespace keldo {

// PhyloTree's changes, with the deletion of AC in the repeat 515-524 that it writes 523-524d
// but leaves out of the tree as a hotspot: "513A 523-524d", not "513-514d".
const NamedVariants& phylotree_variants() {
    static const NamedVariants named = [] {
        NamedVariants variants = named_variants_of_table(bundled_phylotree_table());
        variants.add(523, 'd');
        variants.add(524, 'd');
        return variants;
    }();
    return named;
}

std::string reference_row(const RunTree& tree) {
    if (tree.reference < 0 || tree.reference >= static_cast<int>(tree.node_of_input.size())) return "";
    const int node = tree.node_of_input[tree.reference];
    return node < 0 ? "" : row_of(tree, node);
}

// A node's row differs from its parent's in the few columns of its branch, so the columns
// that differ from the reference are kept up to date along the walk instead of being found
// by reading every row in full.
ProfileTree node_profiles(const RunTree& tree, IndelPlacement placement) {
    const ReferenceRow reference(reference_row(tree));
    UnplainColumns unplain(reference);
    ProfileTree profiles;
    for_each_row_with_changes(tree, [&](int node, std::string_view row, std::span<const RunMarker> changes) {
        if (node == 0) unplain.reset(row);
        else unplain.update(row, changes);
        profiles.add(tree.nodes[node].parent, compare_to_reference(reference, row, unplain.list(), placement, phylotree_variants()));
    });
    return profiles;
}

const ProfileTree& RunProfiles::at(IndelPlacement placement) {
    const std::lock_guard<std::mutex> lock(computing_);
    auto& slot = placement == IndelPlacement::three_prime ? three_prime_ : five_prime_;
    if (!slot) slot = node_profiles(tree_, placement);
    return *slot;
}

}  // namespace keldo
