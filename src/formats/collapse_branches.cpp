#include "formats/collapse_branches.h"

#include <algorithm>
#include <map>
#include <utility>

namespace keldo {

namespace {

// What a removed node hands down to its children: where they now hang and the changes of
// the removed branches above them.
struct Carried {
    int parent = -1;
    std::vector<RunMarker> markers;
    int events = 0;
};

// The changes of two consecutive branches as one: in a column changed on both, the first
// `from` and the last `to`. Returns the columns that changed back to their letter.
int append_changes(std::vector<RunMarker>& combined, const std::vector<RunMarker>& below) {
    std::map<int, RunMarker> by_column;
    for (const RunMarker& m : combined) by_column[m.column] = m;
    for (const RunMarker& m : below) {
        auto [it, added] = by_column.try_emplace(m.column, m);
        if (!added) it->second.to = m.to;
    }
    combined.clear();
    int reverted = 0;
    for (const auto& [column, m] : by_column) {
        if (m.from == m.to) ++reverted;
        else combined.push_back(m);
    }
    return reverted;
}

bool is_weak(const RunNode& node, double min_support) {
    return node.parent >= 0 && node.input < 0 && node.support >= 0 && node.support < min_support;
}

}  // namespace

RunTree collapse_weak_branches(const RunTree& tree, double min_support) {
    RunTree out = tree;
    out.nodes.clear();
    std::vector<int> new_index(tree.nodes.size(), -1);
    std::vector<Carried> carried(tree.nodes.size());
    // Pre-order keeps a parent before its children, so both tables are filled in time.
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const RunNode& node = tree.nodes[i];
        std::vector<RunMarker> markers;
        int events = node.events;
        int parent = node.parent;
        if (parent >= 0 && new_index[parent] < 0) {
            const Carried& above = carried[parent];
            markers = above.markers;
            const int reverted = append_changes(markers, node.markers);
            events = std::max(0, above.events + node.events - 2 * reverted);
            parent = above.parent;
        } else {
            markers = node.markers;
            parent = parent >= 0 ? new_index[parent] : -1;
        }
        if (is_weak(node, min_support)) {
            carried[i] = {parent, std::move(markers), events};
            continue;
        }
        new_index[i] = static_cast<int>(out.nodes.size());
        RunNode kept = node;
        kept.parent = parent;
        kept.markers = std::move(markers);
        kept.events = events;
        kept.id = "node" + std::to_string(new_index[i]);
        out.nodes.push_back(std::move(kept));
    }
    // Removing nodes from a pre-order list keeps it a pre-order list.
    for (int& node : out.node_of_input)
        if (node >= 0) node = new_index[node];
    return out;
}

}  // namespace keldo
