#pragma once

// One mutation on the branch above a node: the parent's state `from` and the node's state
// `to` at one site. `from` '-' is an insertion, `to` '-' a deletion.
struct marker {
    int site;
    char from;
    char to;
    marker* next;

    marker(int site, char from, char to, marker* next) : site(site), from(from), to(to), next(next) {}
    void swap() {
        char t = from;
        from = to;
        to = t;
    }
};

// One node of the mutation tree. `id` is the input index of the sequence it stands for, or
// -1 for an inner node. The node owns its marker list behind an owned head (site -1); the
// tree owns the nodes, so child and parent links are non-owning.
class phylonode {
public:
    int id = -1;
    int nmut = 0;
    phylonode* parent = nullptr;
    phylonode* lchild = nullptr;
    phylonode* rchild = nullptr;
    marker* markers = nullptr;
    int from_hits = 0;
    int to_hits = 0;
    int avalue = 0;
    int bvalue = 0;
    int search_handle = -1;  // this node's element in the tree's placement index

    phylonode() = default;
    explicit phylonode(int id) { SetNode(id); }
    ~phylonode();
    phylonode(const phylonode&) = delete;
    phylonode& operator=(const phylonode&) = delete;

    void SetNode(int id);
    void free_markers();
    void swap_markers();
};
