#include "formats/node_profiles.h"

std::string reference_row(const RunTree& tree) {
    if (tree.reference < 0 || tree.reference >= static_cast<int>(tree.node_of_input.size())) return "";
    const int node = tree.node_of_input[tree.reference];
    return node < 0 ? "" : row_of(tree, node);
}

std::vector<VariantProfile> node_profiles(const RunTree& tree, IndelPlacement placement) {
    const std::string reference = reference_row(tree);
    std::vector<VariantProfile> profiles(tree.nodes.size());
    for_each_row(tree, [&](int node, std::string_view row) { profiles[node] = compare_to_reference(reference, row, placement); });
    return profiles;
}

const std::vector<VariantProfile>& RunProfiles::at(IndelPlacement placement) {
    auto& slot = placement == IndelPlacement::three_prime ? three_prime_ : five_prime_;
    if (!slot) slot = node_profiles(tree_, placement);
    return *slot;
}
