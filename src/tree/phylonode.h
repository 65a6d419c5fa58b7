#pragma once

namespace keldo {

// One mutation on the branch above a node: the parent's state `from` and the node's state
// `to` at one site. `from` '-' is an insertion, `to` '-' a deletion.
struct marker {
    int site = -1;
    char from = 0;
    char to = 0;
    marker* next = nullptr;

    marker() = default;
    marker(int site, char from, char to, marker* next) : site(site), from(from), to(to), next(next) {}
    void swap() {
        char t = from;
        from = to;
        to = t;
    }
};

// One node of the mutation tree. `id` is the input index of the sequence it stands for, or
// -1 for an inner node. Its markers hang behind the head `*markers` (site -1), which the node
// holds itself; the markers and the nodes come from the tree's pools, so every link here is
// non-owning.
class phylonode {
public:
    int id = -1;
    int nmut = 0;
    phylonode* parent = nullptr;
    phylonode* lchild = nullptr;
    phylonode* rchild = nullptr;
    marker marker_head;
    marker* const markers = &marker_head;
    int from_hits = 0;
    int to_hits = 0;
    int avalue = 0;
    int bvalue = 0;
    int search_handle = -1;  // this node's element in the tree's placement index

    phylonode() = default;
    explicit phylonode(int id) : id(id) {}
    phylonode(const phylonode&) = delete;
    phylonode& operator=(const phylonode&) = delete;

    // Makes the node a fresh one of `id`: no links, no markers (those it had stay with the pool).
    void SetNode(int id);
    // Detaches the marker list; the markers stay with the pool that made them.
    void free_markers() { markers->next = nullptr; }
    void swap_markers();
};

}  // namespace keldo
