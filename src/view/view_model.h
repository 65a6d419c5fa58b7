#pragma once

#include <optional>
#include <string>
#include <vector>

namespace keldo {

// What a picture of the tree is drawn from, as plain data with no link to the tree classes:
// the writers of the HTML view and the SVG figure read only this.

// What is known about one sample beyond its place in the tree; every part may be missing.
struct SampleDetails {
    std::string haplogroup;                    // empty: not classified
    std::optional<double> score;               // quality of the haplogroup call
    std::vector<std::string> private_mutations;
    std::vector<std::string> missing_ranges;   // e.g. "3000-13000"
};

// The estimated age of a clade in years before present, with its 95% interval.
struct AgeEstimate {
    double years = 0;
    double low = 0;
    double high = 0;
};

// One node. A node with no children is a leaf; samples are leaves.
struct ViewNode {
    int parent = -1;                           // index in TreeView::nodes; -1 for the root
    std::string name;                          // sample name; empty for an inner node
    bool is_sample = false;
    int length = 0;                            // mutation events on the branch above the node
    std::vector<std::string> mutations;        // the branch's mutations, in reading order
    std::string haplogroup;                    // clade label of the node; empty: none
    std::string top_haplogroup;                // top-level haplogroup, picks the colour; empty: none
    std::optional<double> support;             // 0..1, how well the data back the branch above; none: unknown
    std::optional<AgeEstimate> age;            // of the clade the node starts; none: not dated
    std::optional<SampleDetails> details;
};

// The nodes in pre-order: the root first, every parent before its children, the children of
// one node in drawing order (top to bottom).
struct TreeView {
    std::string title;
    std::vector<ViewNode> nodes;
};

// Throws std::logic_error when the nodes are not in pre-order with valid parent links; the
// writers call it so that a faulty model fails loudly instead of drawing nonsense.
void check_tree_view(const TreeView& view);

// Index lists of each node's children, in order.
std::vector<std::vector<int>> children_of(const TreeView& view);

}  // namespace keldo
