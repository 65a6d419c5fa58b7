#include "formats/node_profiles.h"
#include "variants/phylotree_notation.h"
#include "formats/run_haplogroups.h"
#include "formats/tsv_field.h"
#include "formats/writers.h"

namespace keldo {

namespace {

const char* role_of_node(const RunTree& tree, const RunNode& node) {
    return node.input < 0 ? "inner" : role_name(tree.role(node.input));
}

// `haplogroup` is null when the run has no haplogroups: the column is then left out.
// `support` is null when the tree has no supports: the column is then left out too.
void write_row(std::ostream& out, const std::string& id, const std::string& name, const char* role, const VariantProfile& profile,
               const std::string* haplogroup, const std::string* support = nullptr) {
    out << id << '\t' << tsv_field(name) << '\t' << role << '\t';
    for (std::size_t i = 0; i < profile.differences.size(); ++i) out << (i ? " " : "") << phylotree_token(profile.differences[i]);
    out << '\t' << missing_text(profile.missing);
    if (haplogroup != nullptr) out << '\t' << *haplogroup;
    if (support != nullptr) out << '\t' << *support;
    out << '\n';
}

}  // namespace

// Samples keep their names as ids; an inner node, and a sample that is also a branching
// point of the tree, appear under the stable id that the Newick file gives them. With
// haplogroups, a sample's row carries its call and a node's row the name of its clade.
void write_mutations_tsv(const RunTree& tree, RunProfiles& run_profiles, std::ostream& out,
                         const RunHaplogroups* haplogroups) {
    const ProfileTree& profiles = run_profiles.at(IndelPlacement::three_prime);
    const auto children = tree.children();
    const std::string none;
    auto call_of = [&](int input) -> const std::string* {
        if (haplogroups == nullptr) return nullptr;
        const auto& call = haplogroups->by_input[input];
        return call ? &call->haplogroup : &none;
    };
    auto clade_of = [&](std::size_t node) { return haplogroups ? &haplogroups->node_label[node] : nullptr; };
    // An optimised tree's node rows carry the support of the branch above them.
    const bool supports = tree.has_supports();
    auto support_of = [&](const RunNode& node) {
        return node.support >= 0 ? support_text(node.support) : std::string();
    };
    out << "id\tname\trole\tmutations\tmissing" << (haplogroups ? "\thaplogroup" : "") << (supports ? "\tsupport\n" : "\n");
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const RunNode& node = tree.nodes[i];
        const VariantProfile profile = profiles.profile(static_cast<int>(i));
        if (node.input >= 0) {
            const std::string& name = tree.samples[node.input].name;
            write_row(out, name, name, role_of_node(tree, node), profile, call_of(node.input), supports ? &none : nullptr);
        }
        if (node.input < 0 || !children[i].empty()) {
            const std::string support = support_of(node);
            write_row(out, node.id, "", "inner", profile, clade_of(i), supports ? &support : nullptr);
        }
    }
}

void write_mutations_tsv(const RunTree& tree, std::ostream& out) {
    RunProfiles profiles(tree);
    write_mutations_tsv(tree, profiles, out);
}

}  // namespace keldo
