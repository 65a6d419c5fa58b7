#include "view/tree_layout.h"

#include <algorithm>
#include <queue>
#include <utility>

namespace keldo {

namespace {

bool collapsible(const TreeView& view, const std::vector<std::vector<int>>& children, int node) {
    return !children[node].empty() && !view.nodes[node].haplogroup.empty();
}

// The labelled clades directly below `node` (none of their ancestors below `node` labelled)
// and the number of rows `node` takes when it is open and they are closed.
std::pair<std::vector<int>, int> frontier_below(const TreeView& view, const std::vector<std::vector<int>>& children,
                                                int node) {
    std::vector<int> clades;
    int rows = 0;
    std::vector<int> stack(children[node].rbegin(), children[node].rend());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (collapsible(view, children, i)) {
            clades.push_back(i);
            ++rows;
        } else if (children[i].empty()) {
            ++rows;
        } else {
            stack.insert(stack.end(), children[i].rbegin(), children[i].rend());
        }
    }
    return {clades, rows};
}

}  // namespace

TreeLayout layout_tree(const TreeView& view, const std::vector<char>& collapsed) {
    const size_t count = view.nodes.size();
    TreeLayout layout;
    layout.children = children_of(view);
    layout.x.assign(count, 0);
    layout.row.assign(count, 0);
    layout.deepest.assign(count, 0);
    layout.leaves.assign(count, 0);
    layout.shown.assign(count, 0);
    for (size_t i = 1; i < count; ++i) layout.x[i] = layout.x[view.nodes[i].parent] + view.nodes[i].length;
    for (size_t i = count; i-- > 0;) {
        layout.deepest[i] = std::max(layout.deepest[i], layout.x[i]);
        if (layout.children[i].empty()) layout.leaves[i] = 1;
        if (i == 0) break;
        const int parent = view.nodes[i].parent;
        layout.deepest[parent] = std::max(layout.deepest[parent], layout.deepest[i]);
        layout.leaves[parent] += layout.leaves[i];
    }
    const auto is_closed = [&](size_t i) { return i < collapsed.size() && collapsed[i]; };
    // Pre-order: a node is shown when its parent is shown and open.
    for (size_t i = 0; i < count; ++i) {
        const int parent = view.nodes[i].parent;
        layout.shown[i] = i == 0 || (layout.shown[parent] && !is_closed(parent));
        if (layout.shown[i] && (layout.children[i].empty() || is_closed(i))) layout.row[i] = layout.rows++;
    }
    for (size_t i = count; i-- > 0;) {
        if (!layout.shown[i] || layout.children[i].empty() || is_closed(i)) continue;
        layout.row[i] = (layout.row[layout.children[i].front()] + layout.row[layout.children[i].back()]) / 2;
    }
    return layout;
}

std::vector<double> ages_for_drawing(const TreeView& view) {
    const size_t count = view.nodes.size();
    const auto dated = [&](size_t i) { return view.nodes[i].age.has_value(); };
    bool any = false;
    for (size_t i = 0; i < count; ++i) any = any || dated(i);
    if (!any) return {};
    const TreeLayout events = layout_tree(view, {});
    std::vector<double> below(count, 0);    // the oldest dated age strictly below a node
    std::vector<int> below_node(count, -1);  // the clade giving it
    for (size_t i = count - 1; i > 0; --i) {
        const int parent = view.nodes[i].parent;
        const double own = dated(i) ? view.nodes[i].age->years : below[i];
        if (own > below[parent]) {
            below[parent] = own;
            below_node[parent] = dated(i) ? static_cast<int>(i) : below_node[i];
        }
    }
    std::vector<double> ages(count, 0);
    ages[0] = dated(0) ? view.nodes[0].age->years : below[0];
    if (!dated(0) && below_node[0] >= 0) {
        const int d = below_node[0];
        ages[0] = below[0] * (1 + events.x[d] / std::max(1.0, events.deepest[d] - events.x[d]));
    }
    for (size_t i = 1; i < count; ++i) {
        const ViewNode& node = view.nodes[i];
        const double parent_age = ages[node.parent];
        double age;
        if (dated(i)) {
            age = node.age->years;
        } else if (events.children[i].empty()) {
            age = node.parent == 0 && node.length == 0 ? parent_age : 0;
        } else {
            const double remaining = events.deepest[i] - events.x[i];
            const double branch = events.x[i] - events.x[node.parent];
            age = remaining + branch > 0 ? below[i] + (parent_age - below[i]) * (remaining / (remaining + branch)) : parent_age;
        }
        ages[i] = std::min(age, parent_age);
    }
    return ages;
}

std::vector<char> collapse_to_haplogroups(const TreeView& view, int max_rows) {
    std::vector<char> collapsed(view.nodes.size(), 0);
    if (view.nodes.empty()) return collapsed;
    const auto children = children_of(view);
    const TreeLayout sizes = layout_tree(view, {});
    // Open the root's level, then keep opening the largest closed clade that still fits.
    auto [clades, rows] = collapsible(view, children, 0) ? std::pair<std::vector<int>, int>{{0}, 1}
                                                           : frontier_below(view, children, 0);
    auto smaller = [&](int a, int b) { return sizes.leaves[a] < sizes.leaves[b]; };
    std::priority_queue<int, std::vector<int>, decltype(smaller)> closed(smaller, clades);
    for (int clade : clades) collapsed[clade] = 1;
    while (!closed.empty()) {
        const int clade = closed.top();
        closed.pop();
        auto [inner, opened_rows] = frontier_below(view, children, clade);
        if (rows - 1 + opened_rows > max_rows) continue;
        rows += opened_rows - 1;
        collapsed[clade] = 0;
        for (int next : inner) {
            collapsed[next] = 1;
            closed.push(next);
        }
    }
    return collapsed;
}

}  // namespace keldo
