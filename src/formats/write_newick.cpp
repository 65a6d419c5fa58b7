#include <cmath>
#include <string>
#include <vector>

#include "variants/branch_changes.h"
#include "formats/clade_ages.h"
#include "formats/newick_label.h"
#include "formats/node_profiles.h"
#include "formats/run_haplogroups.h"
#include "formats/writers.h"

namespace keldo {

namespace {

// What the labels and comments say: the exchange file names samples and inner nodes and
// comments every branch; the index style labels leaves by input index and writes only the
// topology and the branch lengths.
enum class NewickStyle { exchange, indices };

class NewickWriter {
public:
    NewickWriter(const RunTree& tree, NewickStyle style, const ProfileTree& profiles, std::ostream& out,
                 const RunHaplogroups* haplogroups, const CladeAges* ages = nullptr)
        : tree_(tree),
          style_(style),
          haplogroups_(haplogroups),
          ages_(ages),
          out_(out),
          children_(tree.children()),
          profiles_(profiles),
          reference_(ungapped_reference(reference_row(tree))) {}

    // Depth-first over an explicit stack: a tree may be deeper than the call stack allows.
    void write() {
        if (tree_.nodes.empty()) {
            out_ << ";\n";
            return;
        }
        struct Frame {
            int node;
            std::size_t next_child;
        };
        std::vector<Frame> stack{{0, 0}};
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const int node = frame.node;
            const auto& kids = children_[node];
            if (kids.empty()) {
                write_leaf(node);
                stack.pop_back();
                continue;
            }
            if (frame.next_child < kids.size()) {
                out_ << (frame.next_child == 0 ? '(' : ',');
                const int child = kids[frame.next_child++];
                stack.push_back({child, 0});  // `frame` is not used after this
                continue;
            }
            // A sequence at a branching point hangs below it at distance 0.
            if (tree_.nodes[node].input >= 0) out_ << ',' << name_of(node) << ":0";
            out_ << ')';
            if (style_ == NewickStyle::exchange) out_ << tree_.nodes[node].id;
            write_branch(node, true);
            stack.pop_back();
        }
        out_ << ";\n";
    }

private:
    std::string name_of(int node) const {
        const int input = tree_.nodes[node].input;
        if (style_ == NewickStyle::indices) return input >= 0 ? std::to_string(input) : "";
        return newick_label(input >= 0 ? tree_.samples[input].name : tree_.nodes[node].id);
    }

    void write_leaf(int node) {
        out_ << name_of(node);
        write_branch(node, false);
    }

    // One FigTree comment per node: the branch's changes as a FigTree list, which dendropy,
    // Bio.Phylo and FigTree read as one value (a quoted text with commas is split by some),
    // and, for an inner node of a run with haplogroups, the name of its clade and how many
    // classified samples it holds.
    void write_branch(int node, bool inner) {
        const RunNode& n = tree_.nodes[node];
        std::string comment;
        if (n.parent >= 0 && style_ == NewickStyle::exchange) {
            const auto changes = branch_changes(profiles_.profile(n.parent), profiles_.profile(node), reference_);
            for (std::size_t i = 0; i < changes.size(); ++i) comment += (i ? "," : "mutations={") + changes[i];
            if (!changes.empty()) comment += '}';
        }
        // An optimised tree's inner branch also carries its support.
        if (inner && n.support >= 0 && style_ == NewickStyle::exchange)
            comment += (comment.empty() ? "support=" : ",support=") + support_text(n.support);
        if (inner && haplogroups_ != nullptr && !haplogroups_->node_label[node].empty())
            comment += (comment.empty() ? "" : ",") + std::string("haplogroup=\"") + haplogroups_->node_label[node] +
                       "\",haplogroup_samples=" + std::to_string(haplogroups_->clade_samples[node]);
        if (inner && ages_ != nullptr && ages_->years_of_node[node])
            comment += (comment.empty() ? "age=" : ",age=") + std::to_string(std::lround(*ages_->years_of_node[node]));
        if (!comment.empty()) out_ << "[&" << comment << ']';
        if (n.parent >= 0) out_ << ':' << n.events;
    }

    const RunTree& tree_;
    NewickStyle style_;
    const RunHaplogroups* haplogroups_;
    const CladeAges* ages_;
    std::ostream& out_;
    std::vector<std::vector<int>> children_;
    const ProfileTree& profiles_;
    std::string reference_;
};

}  // namespace

void write_newick(const RunTree& tree, RunProfiles& profiles, std::ostream& out, const RunHaplogroups* haplogroups,
                  const CladeAges* ages) {
    NewickWriter(tree, NewickStyle::exchange, profiles.at(IndelPlacement::three_prime), out, haplogroups, ages).write();
}

void write_index_newick(const RunTree& tree, std::ostream& out) {
    const ProfileTree no_comments;
    NewickWriter(tree, NewickStyle::indices, no_comments, out, nullptr).write();
}

void write_newick(const RunTree& tree, std::ostream& out) {
    RunProfiles profiles(tree);
    write_newick(tree, profiles, out);
}

}  // namespace keldo
