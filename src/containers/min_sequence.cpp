#include "containers/min_sequence.h"

void MinSequence::clear() {
    nodes_.clear();
    root_ = -1;
}

std::uint64_t MinSequence::next_priority() {
    // xorshift64: cheap, and the same sequence of shapes on every run
    random_state_ ^= random_state_ << 13;
    random_state_ ^= random_state_ >> 7;
    random_state_ ^= random_state_ << 17;
    return random_state_;
}

void MinSequence::apply(int n, std::int64_t delta) {
    if (n < 0) return;
    Node& node = nodes_[n];
    node.key += delta;
    node.min += delta;
    node.pending += delta;
}

void MinSequence::push(int n) {
    Node& node = nodes_[n];
    if (node.pending == 0) return;
    apply(node.left, node.pending);
    apply(node.right, node.pending);
    node.pending = 0;
}

// Recomputes size and minimum from the children. Ties go to the element first in order: the
// left subtree, then the node itself, then the right subtree.
void MinSequence::pull(int n) {
    Node& node = nodes_[n];
    node.size = 1 + size_of(node.left) + size_of(node.right);
    node.min = node.key;
    node.min_handle = n;
    if (node.left >= 0 && nodes_[node.left].min <= node.min) {
        node.min = nodes_[node.left].min;
        node.min_handle = nodes_[node.left].min_handle;
    }
    if (node.right >= 0 && nodes_[node.right].min < node.min) {
        node.min = nodes_[node.right].min;
        node.min_handle = nodes_[node.right].min_handle;
    }
}

// Splits the subtree of `n` into its first `count` elements and the rest.
void MinSequence::split(int n, int count, int& first, int& rest) {
    if (n < 0) {
        first = rest = -1;
        return;
    }
    push(n);
    Node& node = nodes_[n];
    if (count <= size_of(node.left)) {
        int left_rest = -1;
        split(node.left, count, first, left_rest);
        node.left = left_rest;
        if (left_rest >= 0) nodes_[left_rest].parent = n;
        rest = n;
    } else {
        int right_first = -1;
        split(node.right, count - size_of(node.left) - 1, right_first, rest);
        node.right = right_first;
        if (right_first >= 0) nodes_[right_first].parent = n;
        first = n;
    }
    pull(n);
}

int MinSequence::merge(int first, int rest) {
    if (first < 0) return rest;
    if (rest < 0) return first;
    if (nodes_[first].priority > nodes_[rest].priority) {
        push(first);
        int right = merge(nodes_[first].right, rest);
        nodes_[first].right = right;
        nodes_[right].parent = first;
        pull(first);
        return first;
    }
    push(rest);
    int left = merge(first, nodes_[rest].left);
    nodes_[rest].left = left;
    nodes_[left].parent = rest;
    pull(rest);
    return rest;
}

int MinSequence::insert(int position, std::int64_t key) {
    int handle = static_cast<int>(nodes_.size());
    Node node;
    node.priority = next_priority();
    node.key = node.min = key;
    node.min_handle = handle;
    nodes_.push_back(node);
    int first = -1, rest = -1;
    split(root_, position, first, rest);
    root_ = merge(merge(first, handle), rest);
    nodes_[root_].parent = -1;
    return handle;
}

void MinSequence::add(int first, int last, std::int64_t delta) {
    if (first > last || delta == 0) return;
    add(root_, 0, first, last, delta);
}

// `offset` is the position of the first element of the subtree of `n`.
void MinSequence::add(int n, int offset, int first, int last, std::int64_t delta) {
    if (n < 0) return;
    int end = offset + nodes_[n].size - 1;
    if (last < offset || end < first) return;
    if (first <= offset && end <= last) {
        apply(n, delta);
        return;
    }
    push(n);
    Node& node = nodes_[n];
    int own = offset + size_of(node.left);
    add(node.left, offset, first, last, delta);
    if (first <= own && own <= last) node.key += delta;
    add(node.right, own + 1, first, last, delta);
    pull(n);
}

int MinSequence::position(int handle) const {
    int p = size_of(nodes_[handle].left);
    for (int n = handle; nodes_[n].parent >= 0; n = nodes_[n].parent) {
        const Node& up = nodes_[nodes_[n].parent];
        if (up.right == n) p += size_of(up.left) + 1;
    }
    return p;
}

std::int64_t MinSequence::key(int handle) const {
    std::int64_t k = nodes_[handle].key;
    for (int n = nodes_[handle].parent; n >= 0; n = nodes_[n].parent) k += nodes_[n].pending;
    return k;
}

MinSequence::Found MinSequence::range_min(int first, int last) const {
    Found best{0, -1, -1};
    range_min(root_, 0, 0, first, last, best);
    if (best.handle >= 0 && best.position < 0) best.position = position(best.handle);
    return best;
}

// Visits the subtree in order (left, node, right) and keeps the first smallest key, so ties
// go to the earliest position. `above` is what the ancestors hold back for this subtree.
void MinSequence::range_min(int n, int offset, std::int64_t above, int first, int last, Found& best) const {
    if (n < 0) return;
    const Node& node = nodes_[n];
    int end = offset + node.size - 1;
    if (last < offset || end < first) return;
    if (first <= offset && end <= last) {
        if (best.handle < 0 || node.min + above < best.key) {
            best.key = node.min + above;
            best.handle = node.min_handle;
            best.position = -1;  // found below: located when the search is done
        }
        return;
    }
    int own = offset + size_of(node.left);
    range_min(node.left, offset, above + node.pending, first, last, best);
    if (first <= own && own <= last && (best.handle < 0 || node.key + above < best.key)) {
        best.key = node.key + above;
        best.handle = n;
        best.position = own;
    }
    range_min(node.right, own + 1, above + node.pending, first, last, best);
}
