#pragma once

#include <string>
#include <vector>

#include "view/view_model.h"

namespace keldo {

// A caterpillar-free test tree: every inner node has `arity` children down to `levels`
// levels; inner nodes at depth 1 carry a top-level haplogroup ("A", "B", ...) that colours
// their clade, inner nodes at depth 2 a sub-haplogroup ("A1", ...). Leaves are "s0", "s1", ...
// with the nearest label above them as their haplogroup.
inline TreeView synthetic_view(int arity, int levels) {
    TreeView view;
    view.title = "synthetic";
    int leaves = 0;
    struct Item {
        int parent;
        int depth;
        std::string group;
        std::string label;
        std::string nearest;
    };
    std::vector<Item> stack{{-1, 0, "", "", ""}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        ViewNode node;
        node.parent = item.parent;
        node.length = item.depth == 0 ? 0 : 1 + item.depth % 3;
        node.mutations.assign(node.length, "A" + std::to_string(100 + item.depth) + "G");
        node.top_haplogroup = item.group;
        const int self = static_cast<int>(view.nodes.size());
        if (item.depth == levels) {
            node.name = "s" + std::to_string(leaves++);
            node.is_sample = true;
            node.details.emplace();
            node.details->haplogroup = item.nearest;
        } else {
            node.haplogroup = item.label;
        }
        view.nodes.push_back(node);
        if (item.depth == levels) continue;
        for (int k = arity - 1; k >= 0; --k) {
            std::string group = item.depth == 0 ? std::string(1, static_cast<char>('A' + k)) : item.group;
            std::string label = item.depth == 0 ? group : item.depth == 1 ? item.label + std::to_string(k + 1) : "";
            stack.push_back({self, item.depth + 1, group, label, label.empty() ? item.nearest : label});
        }
    }
    return view;
}

}  // namespace keldo
