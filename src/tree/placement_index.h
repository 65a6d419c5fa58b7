#pragma once

#include <cstdint>
#include <vector>

namespace keldo {

class familytree;
class phylonode;

// Finds the placement of a new sequence without scoring every node, choosing exactly the node
// the plain search chooses (the first in pre-order with the lowest (avalue, bvalue)).
//
// When every branch's markers are the sites where the node differs from its parent, a node's
// avalue is, up to a constant of the search, the weight of the sites where the new sequence
// matches neither the node nor its parent. Below a node Z, a site where Z differs from the new
// sequence can only be matched again through a marker on the way down that changes to the new
// sequence's letter: a return to the root's letter where the new sequence has the root's letter
// ("back" markers), or a change away from the root's letter elsewhere ("forward" markers). Each
// node keeps the heaviest path of back, forward and all markers below it, so the weight of the
// sites Z's subtree can still match is bounded, and a subtree whose bound cannot beat the best
// node found so far is passed over. A greedy descent first finds a good node to bound with;
// the search then walks the tree in pre-order with the usual tie-break.
//
// A tree whose markers do not describe its sequences (a hand-made or edited tree file) gets the
// plain search. The index must follow every change of the tree: placement reports its splits;
// anything else that changes the tree drops it.
class PlacementIndex {
public:
    // Indexes the tree as it stands (it must have a root).
    explicit PlacementIndex(const familytree& tree);

    // Whether the index was built for this tree's current root.
    bool indexes(const familytree& tree) const;
    // Whether searches skip subtrees (false: the markers do not describe the sequences).
    bool bounded() const { return consistent_; }
    // The first node in pre-order with the lowest score for the merged sequence in new_seq.
    // Leaves the nodes' placement fields as they were, unless the markers do not describe the
    // sequences and the plain search runs instead.
    phylonode* best_node(familytree& tree);
    // Before the markers of `node` are rebuilt: takes them out of the index.
    void release_branch(const familytree& tree, const phylonode* node);
    // After a new inner node was put above `node` with a new leaf as its other child, and the
    // markers of the three were rebuilt: indexes the two new nodes and the changed heights.
    void add_split(const familytree& tree, phylonode* node);
    // Nodes whose scores the last search computed (for benchmarks).
    std::int64_t last_visited() const { return visited_; }

private:
    // The weights of a node's own markers and the heaviest paths below it, by kind.
    struct Heights {
        int own_back = 0;
        int own_forward = 0;
        int back = 0;
        int forward = 0;
        int all = 0;
        bool operator==(const Heights&) const = default;
    };
    // One node's scores against the new sequence and what its children start from.
    struct Score {
        std::int64_t avalue = 0;
        std::int64_t bvalue = 0;
        std::int64_t child_a = 0;  // avalue + from_hits: a child's avalue before its own to_hits
        std::int64_t child_b = 0;  // bvalue - to_hits
        std::int64_t mismatch = 0;       // weight of the sites where the node and the sequence differ
        std::int64_t root_mismatch = 0;  // the part of it at sites where the sequence has the root's letter
    };
    struct Pair {
        std::int64_t a;
        std::int64_t b;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Pair&) const = default;
    };

    // A marker that changes away from the root's letter, kept per site and letter: the letters
    // A, C, G, T and '-' have their own lists, all others share the last one.
    struct ForwardMarker {
        int handle;
        char to;
    };
    static constexpr int letter_lists = 6;
    static int letter_list(char letter);
    // A letter of the new sequence carried by more markers than this, or one that is not A, C,
    // G, T or '-' (an 'N' of a run of unknown letters has many carriers), counts as present
    // below every node: finding the nodes above each of its markers would cost more than the
    // bound gains.
    static constexpr std::size_t common_letter_markers = 48;
    // Nodes with more nodes below them than this are "large": a letter is credited to the small
    // nodes above its markers one by one, and to all large nodes at once (their subtrees are too
    // wide to be passed over often, and the walk up to the root would cost the most).
    static constexpr int small_subtree = 8;
    // Nodes credited per letter at most; a letter whose walks need more counts as present
    // everywhere. Credits given before the budget ran out stay: they only weaken the bound.
    static constexpr int letter_walk_budget = 256;

    std::vector<Heights> heights_;  // by handle
    std::vector<phylonode*> node_of_;  // by handle
    std::vector<std::vector<ForwardMarker>> forward_to_;  // by site * letter_lists + letter list
    std::vector<int> parent_handle_;                      // by handle, -1 at the root
    std::vector<int> subtree_size_;  // by handle; exact up to small_subtree, then only "larger"
    // During a search, by handle: the weight of the new sequence's letters that some marker
    // strictly below the node changes to, and which letter last credited the node.
    std::vector<std::int64_t> present_below_;
    std::vector<std::int64_t> credited_by_;
    std::vector<int> credited_;
    std::int64_t present_everywhere_ = 0;
    std::int64_t present_in_large_ = 0;
    std::int64_t letter_stamp_ = 0;
    std::vector<char> root_letter_;  // by site
    std::vector<char> new_letter_;   // by site: the new sequence's letter during a search, else the root's
    std::vector<int> differing_sites_;
    const phylonode* root_ = nullptr;
    int root_handle_ = -1;
    bool consistent_ = true;
    std::int64_t visited_ = 0;
    // Offsets of a search: avalue = (weight matched by neither end) + offset_a, likewise b.
    std::int64_t offset_a_ = 0;
    std::int64_t offset_b_ = 0;

    void sync_sites(const familytree& tree);
    bool markers_describe_sequences(const familytree& tree) const;
    int new_handle(phylonode* node);
    void index_forward_markers(const familytree& tree, const phylonode* node);
    void credit_letters_below(const familytree& tree);
    void clear_credits();
    Heights own_weights(const familytree& tree, const phylonode* node) const;
    Heights heights_from_children(const phylonode* node, Heights own) const;
    Score score(const familytree& tree, const phylonode* node, const Score& parent) const;
    Pair bound_below(const phylonode* node, const Score& s) const;
    Pair greedy_bound(const familytree& tree, const Score& root);
    phylonode* bounded_search(const familytree& tree, const Score& root, Pair bound);
};

}  // namespace keldo
