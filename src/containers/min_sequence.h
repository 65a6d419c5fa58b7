#pragma once

#include <cstdint>
#include <vector>

// A sequence of 64-bit keys that adds a constant to a range of positions and names the first
// position holding the smallest key, both in logarithmic expected time, and takes insertions
// anywhere. Kept as a treap ordered by position (random priorities from a fixed seed, so the
// shape and the cost are reproducible). Elements are named by the handle insert() returns;
// a handle stays valid while the positions around it shift.
class MinSequence {
public:
    int size() const { return root_ < 0 ? 0 : nodes_[root_].size; }
    void clear();

    // Puts a new element with `key` at `position` (0 to size()) and returns its handle.
    int insert(int position, std::int64_t key);
    // Adds `delta` to the keys at positions first..last (inclusive); an empty range is allowed.
    void add(int first, int last, std::int64_t delta);
    int position(int handle) const;
    std::int64_t key(int handle) const;
    // The handle of the first element (by position) whose key is the smallest; -1 if empty.
    int first_min() const { return root_ < 0 ? -1 : nodes_[root_].min_handle; }
    std::int64_t min_key() const { return nodes_[root_].min; }

    // The smallest key at positions first..last and the first position and handle holding it.
    struct Found {
        std::int64_t key;
        int position;
        int handle;
    };
    Found range_min(int first, int last) const;

private:
    struct Node {
        int left = -1;
        int right = -1;
        int parent = -1;
        int size = 1;
        std::uint64_t priority = 0;
        std::int64_t key = 0;
        std::int64_t min = 0;        // smallest key of the subtree
        int min_handle = -1;         // its first element
        std::int64_t pending = 0;    // added to this subtree, not yet passed to the children
    };
    std::vector<Node> nodes_;
    int root_ = -1;
    std::uint64_t random_state_ = 0x9E3779B97F4A7C15ull;

    int size_of(int n) const { return n < 0 ? 0 : nodes_[n].size; }
    std::uint64_t next_priority();
    void apply(int n, std::int64_t delta);
    void push(int n);
    void pull(int n);
    void split(int n, int count, int& first, int& rest);
    int merge(int first, int rest);
    void add(int n, int offset, int first, int last, std::int64_t delta);
    void range_min(int n, int offset, std::int64_t above, int first, int last, Found& best) const;
};
