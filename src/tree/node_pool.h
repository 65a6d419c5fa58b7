#pragma once

#include <deque>

#include "tree/phylonode.h"

namespace keldo {

// The nodes and markers of one tree. Both live in deques, which never move what they hold,
// so links between them stay valid; everything is released at once by clear(). Markers
// taken off a branch are kept on a free list and reused before the deque grows.
class NodePool {
public:
    phylonode* node(int id) { return &nodes_.emplace_back(id); }

    marker* make_marker(int site, char from, char to, marker* next) {
        if (spare_ == nullptr) return &markers_.emplace_back(site, from, to, next);
        marker* m = spare_;
        spare_ = m->next;
        *m = marker(site, from, to, next);
        return m;
    }

    // Takes back the list that starts at `first` for reuse.
    void release_markers(marker* first) {
        if (first == nullptr) return;
        marker* last = first;
        while (last->next != nullptr) last = last->next;
        last->next = spare_;
        spare_ = first;
    }

    void clear() {
        nodes_.clear();
        markers_.clear();
        spare_ = nullptr;
    }

    std::size_t node_count() const { return nodes_.size(); }

private:
    std::deque<phylonode> nodes_;
    std::deque<marker> markers_;
    marker* spare_ = nullptr;  // free list of released markers, linked by `next`
};

}  // namespace keldo
