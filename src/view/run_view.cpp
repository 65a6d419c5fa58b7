#include "view/run_view.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "variants/branch_changes.h"
#include "formats/node_profiles.h"
#include "variants/phylotree_notation.h"

namespace keldo {

namespace {

class RunViewBuilder {
public:
    RunViewBuilder(const RunTree& tree, RunProfiles& profiles, const RunHaplogroups* haplogroups, const CladeAges* ages)
        : tree_(tree),
          profiles_(profiles.at(IndelPlacement::three_prime)),
          haplogroups_(haplogroups),
          reference_(ungapped_reference(reference_row(tree))),
          children_(tree.children()),
          ages_(ages_by_node(tree, ages)) {}

    TreeView build() {
        TreeView view;
        if (tree_.nodes.empty()) return view;
        // Pre-order over an explicit stack (a tree may be deeper than the call stack allows);
        // children pushed last to first, so they come out in their order.
        struct Item {
            int node;
            int view_parent;
        };
        std::vector<Item> stack{{0, -1}};
        while (!stack.empty()) {
            const Item item = stack.back();
            stack.pop_back();
            const int self = add_node(view, item.node, item.view_parent);
            const auto& kids = children_[item.node];
            for (auto kid = kids.rbegin(); kid != kids.rend(); ++kid) stack.push_back({*kid, self});
        }
        return view;
    }

private:
    // Adds the node (and, for a sequence at a branching point, its leaf) and returns the view
    // index its children hang from.
    int add_node(TreeView& view, int node, int view_parent) {
        const RunNode& run_node = tree_.nodes[node];
        const bool leaf = children_[node].empty();
        std::vector<std::string> changes;
        if (run_node.parent >= 0) changes = branch_changes(profiles_.profile(run_node.parent), profiles_.profile(node), reference_);
        const std::string label = clade_label(node);
        const bool empty_branch = run_node.parent >= 0 && run_node.events == 0 && changes.empty();
        if (!leaf && run_node.input < 0 && empty_branch && label.empty()) return view_parent;

        ViewNode entry;
        entry.parent = view_parent;
        entry.length = run_node.parent >= 0 ? run_node.events : 0;
        entry.mutations = std::move(changes);
        entry.top_haplogroup = top_of(node);
        if (run_node.support >= 0) entry.support = run_node.support;
        entry.age = ages_[node];
        const int self = static_cast<int>(view.nodes.size());
        if (leaf && run_node.input >= 0) {
            fill_sample(entry, node);
            view.nodes.push_back(std::move(entry));
            return self;
        }
        entry.haplogroup = label;
        view.nodes.push_back(std::move(entry));
        if (run_node.input >= 0) {
            ViewNode sample;
            sample.parent = self;
            sample.top_haplogroup = top_of(node);
            fill_sample(sample, node);
            view.nodes.push_back(std::move(sample));
        }
        return self;
    }

    void fill_sample(ViewNode& entry, int node) const {
        const int input = tree_.nodes[node].input;
        entry.is_sample = true;
        entry.name = input < static_cast<int>(tree_.samples.size()) ? tree_.samples[input].name : std::to_string(input);
        SampleDetails details;
        for (const MissingRange& range : profiles_.profile(node).missing) details.missing_ranges.push_back(missing_text({range}));
        if (haplogroups_ != nullptr && input < static_cast<int>(haplogroups_->by_input.size()) &&
            haplogroups_->by_input[input]) {
            const SampleHaplogroup& call = *haplogroups_->by_input[input];
            details.haplogroup = call.haplogroup;
            details.score = call.score;
            details.private_mutations = call.private_found;
        }
        entry.details = std::move(details);
    }

    // A node's label where a named clade starts: the node's label when it differs from its
    // parent's, so nested nodes of one haplogroup are labelled once.
    std::string clade_label(int node) const {
        const std::string own = label_of(node);
        const int parent = tree_.nodes[node].parent;
        return parent >= 0 && label_of(parent) == own ? "" : own;
    }

    std::string label_of(int node) const {
        if (haplogroups_ == nullptr || node >= static_cast<int>(haplogroups_->node_label.size())) return "";
        return haplogroups_->node_label[node];
    }

    std::string top_of(int node) const {
        if (haplogroups_ == nullptr || node >= static_cast<int>(haplogroups_->node_top.size())) return "";
        return haplogroups_->node_top[node];
    }

    static std::vector<std::optional<AgeEstimate>> ages_by_node(const RunTree& tree, const CladeAges* ages) {
        std::vector<std::optional<AgeEstimate>> by_node(tree.nodes.size());
        if (ages == nullptr) return by_node;
        for (const CladeAge& clade : ages->clades) by_node[clade.node] = AgeEstimate{clade.years, clade.low, clade.high};
        return by_node;
    }

    const RunTree& tree_;
    const ProfileTree& profiles_;
    const RunHaplogroups* haplogroups_;
    std::string reference_;
    std::vector<std::vector<int>> children_;
    std::vector<std::optional<AgeEstimate>> ages_;
};

}  // namespace

TreeView view_from_run(const RunTree& tree, RunProfiles& profiles, const RunHaplogroups* haplogroups,
                       const CladeAges* ages) {
    return RunViewBuilder(tree, profiles, haplogroups, ages).build();
}

}  // namespace keldo
