#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "optimize/fitch.h"
#include "optimize/fitch_join.h"
#include "optimize/packed_sets.h"
#include "optimize/parsimony_tree.h"

namespace keldo {

namespace parsimony {

// What a rearrangement changed, as input to EdgeSets::refresh_after.
struct TreeChanges {
    // Per node: columns whose down (Fitch) set changed, in any order, repeats allowed.
    std::vector<std::vector<int>> down_columns;
    // The nodes with columns in down_columns, each once: a move touches a few paths, and
    // going over every node after each move cost 3% of the search at 50,000 genomes.
    std::vector<int> down_nodes;
    // Nodes whose parent or sibling changed, or whose down set was rebuilt whole.
    std::vector<int> rewired;

    explicit TreeChanges(int nodes) : down_columns(nodes) {}
    void add_down(int node, int column) {
        if (down_columns[node].empty()) down_nodes.push_back(node);
        down_columns[node].push_back(column);
    }
    void clear();
};

// A column where a node's edge set differs from its parent's, with both sets: a walk crossing
// the branch reads them here, next to each other, rather than from two rows of the matrix.
struct EdgeChange {
    int column;
    StateSet below;  // the node's edge set
    StateSet above;  // its parent's

    bool operator==(const EdgeChange&) const = default;
};

// A node's EdgeChanges in column order, held in one cache line when there are at most seven
// (four in five branches at 10,000 genomes hold no more), else on the heap. The walk that ranks
// regraft positions crosses a branch per step: with the list beside its length it waits for
// one memory access per branch, not two (a vector's header, then its elements).
class alignas(64) EdgeChangeList {
public:
    EdgeChangeList() {}
    EdgeChangeList(const EdgeChangeList&) = delete;
    EdgeChangeList& operator=(const EdgeChangeList&) = delete;
    ~EdgeChangeList() {
        if (on_heap()) delete[] heap_;  // NOLINT(cppcoreguidelines-owning-memory)
    }

    const EdgeChange* begin() const { return on_heap() ? heap_ : held_; }
    const EdgeChange* end() const { return begin() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Empties the list; one that had grown onto the heap moves back into its line.
    void clear();
    void push_back(const EdgeChange& change) {
        if (size_ == capacity_) grow(2 * capacity_);
        mutable_data()[size_++] = change;
    }
    void assign(const std::vector<EdgeChange>& changes);

    friend bool operator==(const EdgeChangeList& a, const EdgeChangeList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr std::uint32_t held = 7;

    bool on_heap() const { return capacity_ > held; }
    EdgeChange* mutable_data() { return on_heap() ? heap_ : held_; }
    void grow(std::uint32_t capacity);

    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = held;
    union {
        EdgeChange held_[held];
        EdgeChange* heap_;
    };
};

// For every node below the root leaf: `up`, the Fitch set of everything outside its subtree
// (two to a byte: the down sets must be those of the search, gaps missing);
// `edge`, the set of a node placed on the branch above it (derived from its down and up sets
// when asked, not stored: at 50,000 genomes a matrix of them takes some 800 MB); and
// `changes`, the columns (in order) where its edge set differs from its parent's. They follow
// from the tree and its down sets.
class EdgeSets {
public:
    EdgeSets(const ParsimonyTree& tree, const StateMatrix& down);

    // Recomputes everything from the tree: O(nodes x columns).
    void refresh_all();
    // Brings the sets up to date after a rearrangement, visiting only the nodes whose sets can
    // have changed and, on each, only the columns that can have changed. `changed`, when
    // given, receives every node whose down, up or edge set changed or that was rewired
    // (repeats possible).
    void refresh_after(const TreeChanges& changes, std::vector<int>* changed = nullptr);

    StateSet edge(int node, int column) const { return join(down_.of(node)[column], up.get(node, column)); }

    PackedSets up;
    std::vector<EdgeChangeList> changes;

private:
    void refresh_node(int node);
    // Writes an up set and notes the column when that changes it.
    void store_up(int node, int column, StateSet value, std::vector<int>& changed);
    template <typename List>
    void note_change(List& list, int node, int above, int column) const;
    void update_list(int node, int above, const std::vector<int>& columns);
    void mark_paths(const TreeChanges& tree_changes);

    const ParsimonyTree& tree_;
    const StateMatrix& down_;
    // Scratch of refresh_after, per node; emptied again before it returns.
    std::vector<std::vector<int>> up_changed_;
    std::vector<std::vector<int>> edge_changed_;
    std::vector<std::vector<int>> down_sorted_;
    std::vector<char> rewired_;
    std::vector<char> on_path_;
    std::vector<int> visited_;
    std::vector<EdgeChange> merged_;  // scratch of update_list
    std::vector<int> down_nodes_;     // scratch of mark_paths
};

}  // namespace parsimony

}  // namespace keldo
