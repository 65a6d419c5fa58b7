#include "haplogroups/clades.h"

#include <algorithm>
#include <set>

#include "platform/error.h"

namespace keldo {

namespace {

// Node indices with every child before its parent, and the roots' indices last.
std::vector<int> children_first(const SampleTree& samples) {
    const int n = static_cast<int>(samples.parent.size());
    std::vector<std::vector<int>> children(n);
    std::vector<int> order, stack;
    for (int node = 0; node < n; ++node) {
        const int parent = samples.parent[node];
        if (parent < -1 || parent >= n) throw KeldoError("sample tree: node " + std::to_string(node) + " has no valid parent");
        if (parent < 0)
            stack.push_back(node);
        else
            children[parent].push_back(node);
    }
    while (!stack.empty()) {  // parents first, then reversed
        const int node = stack.back();
        stack.pop_back();
        order.push_back(node);
        for (int child : children[node]) stack.push_back(child);
    }
    if (static_cast<int>(order.size()) != n) throw KeldoError("sample tree: the parent links form a cycle");
    std::reverse(order.begin(), order.end());
    return order;
}

}  // namespace

std::vector<CladeName> name_clades(const Phylotree& phylotree, const SampleTree& samples) {
    std::vector<CladeName> names(samples.parent.size());
    for (int node : children_first(samples)) {
        CladeName& name = names[node];
        if (const auto& own = samples.haplogroup[node]) {
            name.haplogroup = name.haplogroup ? phylotree.common_ancestor(*name.haplogroup, *own) : *own;
            ++name.samples;
        }
        const int parent = samples.parent[node];
        if (parent < 0 || !name.haplogroup) continue;
        CladeName& above = names[parent];
        above.haplogroup = above.haplogroup ? phylotree.common_ancestor(*above.haplogroup, *name.haplogroup) : *name.haplogroup;
        above.samples += name.samples;
    }
    return names;
}

std::vector<SplitHaplogroup> find_split_haplogroups(const Phylotree& phylotree, const SampleTree& samples) {
    const std::vector<int> order = children_first(samples);
    std::set<HaplogroupId> called;
    for (const auto& haplogroup : samples.haplogroup)
        if (haplogroup) called.insert(*haplogroup);
    std::vector<SplitHaplogroup> splits;
    std::vector<int> members(samples.parent.size()), classified(samples.parent.size());
    for (HaplogroupId clade : called) {
        std::fill(members.begin(), members.end(), 0);
        std::fill(classified.begin(), classified.end(), 0);
        int total = 0;
        for (int node : order) {
            if (const auto& own = samples.haplogroup[node]) {
                ++classified[node];
                if (phylotree.contains(clade, *own)) {
                    ++members[node];
                    ++total;
                }
            }
            if (const int parent = samples.parent[node]; parent >= 0) {
                members[parent] += members[node];
                classified[parent] += classified[node];
            }
        }
        // A maximal pure clade: only members below it, and its parent is not pure.
        auto pure = [&](int node) { return members[node] > 0 && members[node] == classified[node]; };
        int clades = 0;
        for (int node : order)
            if (pure(node) && (samples.parent[node] < 0 || !pure(samples.parent[node]))) ++clades;
        if (clades > 1) splits.push_back({clade, total, clades});
    }
    std::stable_sort(splits.begin(), splits.end(),
                     [](const SplitHaplogroup& a, const SplitHaplogroup& b) { return a.clades > b.clades; });
    return splits;
}

}  // namespace keldo
