#include "optimize/edge_sets.h"

#include <algorithm>

#include "optimize/fitch_join.h"

namespace keldo {

namespace parsimony {

namespace {

std::vector<int> sorted_union(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> both;
    both.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
}

// Empties a scratch list; a long one gives its memory back, or every node would keep the
// longest list it ever had (a rewired node's run to the matrix's width).
void forget(std::vector<int>& list) {
    constexpr std::size_t kept_capacity = 64;
    list.clear();
    if (list.capacity() > kept_capacity) list.shrink_to_fit();
}

}  // namespace

// The node's list (in column order) updated in the sorted `columns`: each of them is in it
// exactly where the node's and its parent's edge sets differ; the other entries stay.
void EdgeSets::update_list(int node, int above, const std::vector<int>& columns) {
    EdgeChangeList& list = changes[node];
    std::vector<EdgeChange>& merged = merged_;
    merged.clear();
    auto it = list.begin();
    for (int column : columns) {
        for (; it != list.end() && it->column < column; ++it) merged.push_back(*it);
        if (it != list.end() && it->column == column) ++it;
        note_change(merged, node, above, column);
    }
    merged.insert(merged.end(), it, list.end());
    list.assign(merged);
}

void EdgeChangeList::assign(const std::vector<EdgeChange>& changes) {
    if (changes.size() <= held) clear();
    else if (changes.size() > capacity_) grow(static_cast<std::uint32_t>(changes.size()));
    std::copy(changes.begin(), changes.end(), mutable_data());
    size_ = static_cast<std::uint32_t>(changes.size());
}

// The list owns its heap block through the union's pointer while its capacity exceeds what its
// line holds: a member that owns cannot share the line with the held entries.
void EdgeChangeList::clear() {
    if (on_heap()) delete[] heap_;  // NOLINT(cppcoreguidelines-owning-memory)
    capacity_ = held;
    size_ = 0;
}

void EdgeChangeList::grow(std::uint32_t capacity) {
    auto* larger = new EdgeChange[capacity];  // NOLINT(cppcoreguidelines-owning-memory)
    std::copy(begin(), end(), larger);
    if (on_heap()) delete[] heap_;  // NOLINT(cppcoreguidelines-owning-memory)
    heap_ = larger;
    capacity_ = capacity;
}


void TreeChanges::clear() {
    for (int node : down_nodes) down_columns[node].clear();
    down_nodes.clear();
    rewired.clear();
}

EdgeSets::EdgeSets(const ParsimonyTree& tree, const StateMatrix& down)
    : up(tree.size(), down.width), changes(tree.size()), tree_(tree), down_(down), up_changed_(tree.size()),
      edge_changed_(tree.size()), down_sorted_(tree.size()), rewired_(tree.size(), 0), on_path_(tree.size(), 0) {
    refresh_all();
}

// Row by row: each node's up and edge sets are made a byte per set, then packed.
void EdgeSets::refresh_all() {
    const std::vector<int> order = tree_.postorder();
    const int width = down_.width;
    std::vector<StateSet> up_row(static_cast<std::size_t>(width));
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int node = *it;
        const int above = tree_.parent[node];
        if (above == 0) {
            std::copy(down_.of(0), down_.of(0) + width, up_row.begin());
        } else {
            const PackedSets::Row from_above = up.of(above);
            const StateSet* beside = down_.of(tree_.sibling(node));
            for (int k = 0; k < width; ++k) up_row[static_cast<std::size_t>(k)] = join(from_above[k], beside[k]);
        }
        up.set_row(node, up_row.data(), width);
        EdgeChangeList& list = changes[node];
        list.clear();
        if (above == 0) continue;
        const StateSet* own = down_.of(node);
        const StateSet* above_down = down_.of(above);
        const PackedSets::Row above_up = up.of(above);
        for (int k = 0; k < width; ++k) {
            const StateSet below_set = join(own[k], up_row[static_cast<std::size_t>(k)]);
            const StateSet above_set = join(above_down[k], above_up[k]);
            if (below_set != above_set) list.push_back({k, below_set, above_set});
        }
    }
}

// Marks every node that changed or was rewired, and all its ancestors: the walk must reach them.
void EdgeSets::mark_paths(const TreeChanges& tree_changes) {
    auto mark_up = [&](int node) {
        while (node > 0 && !on_path_[node]) {
            on_path_[node] = 1;
            visited_.push_back(node);
            node = tree_.parent[node];
        }
    };
    for (int node : tree_changes.rewired) {
        rewired_[node] = 1;
        mark_up(node);
    }
    std::vector<int>& nodes = down_nodes_;
    nodes.assign(tree_changes.down_nodes.begin(), tree_changes.down_nodes.end());
    std::sort(nodes.begin(), nodes.end());
    for (int node : nodes) {
        if (node < 1) continue;
        std::vector<int>& sorted = down_sorted_[node];
        sorted = tree_changes.down_columns[node];
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        mark_up(node);
    }
}

// Appends the column to the node's list when its edge set differs there from its parent's.
template <typename List>
void EdgeSets::note_change(List& list, int node, int above, int column) const {
    const StateSet below_set = edge(node, column);
    const StateSet above_set = edge(above, column);
    if (below_set != above_set) list.push_back({column, below_set, above_set});
}

void EdgeSets::store_up(int node, int column, StateSet value, std::vector<int>& changed) {
    if (up.get(node, column) == value) return;
    up.set(node, column, value);
    changed.push_back(column);
}

// The node's up set can change where its parent's up set or its sibling's down set did; its
// edge set where its up or own down set did; its list of changes where its or its parent's
// edge set can have. A rewired node is recomputed in every column.
void EdgeSets::refresh_node(int node) {
    const int above = tree_.parent[node];
    const int width = down_.width;
    const bool whole = rewired_[node] != 0;

    std::vector<int>& up_changed = up_changed_[node];
    if (above == 0) {
        const StateSet* root = down_.of(0);
        if (whole)
            for (int k = 0; k < width; ++k) store_up(node, k, root[k], up_changed);
    } else {
        const PackedSets::Row from_above = up.of(above);
        const StateSet* beside_sets = down_.of(tree_.sibling(node));
        auto update = [&](int k) { store_up(node, k, join(from_above[k], beside_sets[k]), up_changed); };
        if (whole) {
            for (int k = 0; k < width; ++k) update(k);
        } else {
            for (int k : sorted_union(up_changed_[above], down_sorted_[tree_.sibling(node)])) update(k);
        }
    }

    // The edge set is not stored: it may have changed wherever its two parts did (in every
    // column of a rewired node, which its children see by its mark).
    std::vector<int>& edge_changed = edge_changed_[node];
    if (!whole) edge_changed = sorted_union(up_changed, down_sorted_[node]);

    EdgeChangeList& list = changes[node];
    if (above == 0) {
        list.clear();
        return;
    }
    if (whole || rewired_[above]) {
        list.clear();
        for (int k = 0; k < width; ++k) note_change(list, node, above, k);
    } else {
        update_list(node, above, sorted_union(edge_changed, edge_changed_[above]));
    }
}

void EdgeSets::refresh_after(const TreeChanges& tree_changes, std::vector<int>* changed) {
    mark_paths(tree_changes);
    std::vector<int> pending;
    if (tree_.left[0] >= 0) pending.push_back(tree_.left[0]);
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        visited_.push_back(node);
        refresh_node(node);
        if (tree_.is_leaf(node)) continue;
        if (on_path_[node] || !up_changed_[node].empty() || !edge_changed_[node].empty()) {
            pending.push_back(tree_.right[node]);
            pending.push_back(tree_.left[node]);
        }
    }
    for (int node : visited_) {
        const bool any = rewired_[node] || !down_sorted_[node].empty() || !up_changed_[node].empty() ||
                         !edge_changed_[node].empty();
        if (changed != nullptr && any) changed->push_back(node);
        forget(up_changed_[node]);
        forget(edge_changed_[node]);
        forget(down_sorted_[node]);
        on_path_[node] = 0;
        rewired_[node] = 0;
    }
    visited_.clear();
}

}  // namespace parsimony

}  // namespace keldo
