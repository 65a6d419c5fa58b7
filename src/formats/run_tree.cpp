#include "formats/run_tree.h"

#include <cstdio>
#include <set>

#include "platform/messages.h"
#include "platform/text.h"

namespace keldo {

std::vector<std::vector<int>> RunTree::children() const {
    std::vector<std::vector<int>> out(nodes.size());
    for (std::size_t i = 1; i < nodes.size(); ++i) out[nodes[i].parent].push_back(static_cast<int>(i));
    return out;
}

bool RunTree::has_supports() const {
    for (const RunNode& node : nodes)
        if (node.support >= 0) return true;
    return false;
}

void for_each_row(const RunTree& tree, const std::function<void(int, std::string_view)>& visit) {
    for_each_row_with_changes(tree, [&visit](int node, std::string_view row, std::span<const RunMarker>) { visit(node, row); });
}

void for_each_row_with_changes(const RunTree& tree,
                               const std::function<void(int, std::string_view, std::span<const RunMarker>)>& visit) {
    if (tree.nodes.empty()) return;
    std::string row = tree.root_row;
    // The path from the root to the current node, each with the letters its markers replaced.
    struct Level {
        int node;
        std::vector<RunMarker> replaced;
    };
    std::vector<Level> path;
    std::vector<RunMarker> changes;
    auto set = [&](int column, char letter) {
        changes.push_back({column, row[column], letter});
        row[column] = letter;
    };
    for (int i = 0; i < static_cast<int>(tree.nodes.size()); ++i) {
        const RunNode& node = tree.nodes[i];
        changes.clear();
        while (!path.empty() && path.back().node != node.parent) {
            for (auto it = path.back().replaced.rbegin(); it != path.back().replaced.rend(); ++it) set(it->column, it->from);
            path.pop_back();
        }
        Level level{i, {}};
        level.replaced.reserve(node.markers.size());
        for (const RunMarker& m : node.markers) {
            level.replaced.push_back({m.column, row[m.column], m.to});
            set(m.column, m.to);
        }
        path.push_back(std::move(level));
        // The root's own markers are part of its row, not changes since a previous call.
        visit(i, row, i == 0 ? std::span<const RunMarker>() : std::span<const RunMarker>(changes));
    }
}

std::string row_of(const RunTree& tree, int node) {
    std::string row = tree.root_row;
    std::vector<bool> decided(row.size(), false);
    // The nearest marker on the path to the root decides a column.
    for (int n = node; n > 0; n = tree.nodes[n].parent)
        for (const RunMarker& m : tree.nodes[n].markers)
            if (!decided[m.column]) {
                decided[m.column] = true;
                row[m.column] = m.to;
            }
    return row;
}

std::string support_text(double support) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", support);
    return text;
}

std::vector<std::string> unique_labels(const std::vector<std::string>& labels) {
    std::set<std::string> taken(labels.begin(), labels.end());
    std::set<std::string> seen;
    std::vector<std::string> out;
    out.reserve(labels.size());
    for (const std::string& label : labels) {
        if (seen.insert(label).second) {
            out.push_back(label);
            continue;
        }
        std::string renamed;
        for (int k = 2;; ++k) {
            renamed = label + "_" + std::to_string(k);
            if (!taken.count(renamed)) break;
        }
        taken.insert(renamed);
        seen.insert(renamed);
        warn("the name " + quoted(label) + " is used by more than one sequence; this one is called " + quoted(renamed) +
             " in the exported files");
        out.push_back(renamed);
    }
    return out;
}

const char* role_name(SampleRole role) {
    switch (role) {
    case SampleRole::reference:
        return "reference";
    case SampleRole::root:
        return "root";
    case SampleRole::sample:
        break;
    }
    return "sample";
}

}  // namespace keldo
