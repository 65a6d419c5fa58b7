#pragma once

#include <cstdint>
#include <vector>

namespace keldo {

class familytree;
class phylonode;

// Finds the placement of a new sequence without walking the tree's markers. The score of a node,
// (avalue, bvalue) packed into one 64-bit key, is a sum over the markers on its path from the
// root, and each marker adds a constant to the node that carries it and another to every node
// below it, depending only on whether the new sequence's letter at the marker's site equals
// the marker's `from` or `to`. The index keeps, in pre-order, the keys the tree's nodes would
// have for a sequence equal to the root sequence; for a real sequence only the markers at
// sites where it differs from the root change, so the search adds their corrections to the
// subtrees concerned and reads the first smallest corrected key, leaving the keys as they are.
// The keys are one flat array in pre-order: the search is a single pass over it with a running
// correction, and an insertion moves the keys behind it. Both cost a few nanoseconds per node,
// far less than following the tree's nodes and markers through memory.
// Sites of weight 0 carry no score and are left out. The index must follow every change of
// the tree: placement reports its splits; anything else that changes the tree drops it.
class PlacementIndex {
public:
    // Indexes the tree as it stands (it must have a root).
    explicit PlacementIndex(const familytree& tree);

    // Whether the index was built for this tree's current root.
    bool indexes(const familytree& tree) const;
    // The first node in pre-order with the lowest score for the merged sequence in new_seq.
    phylonode* best_node(const familytree& tree);
    // Before the markers of `node` are rebuilt: takes them out of the index.
    void release_branch(const familytree& tree, phylonode* node);
    // After a new inner node was put above `node` with a new leaf as its other child, and the
    // markers of the three were rebuilt: indexes the two new nodes and all three branches.
    void add_split(const familytree& tree, phylonode* node);

private:
    // Where a marker sits, kept per site so that a search visits only the sites it needs.
    struct SiteMarker {
        int handle;
        char from;
        char to;
    };
    // What one node's markers add to its own key and to the keys of the nodes below it.
    struct Effect {
        std::int64_t own = 0;
        std::int64_t below = 0;
    };

    std::vector<std::int64_t> keys_;                  // by pre-order position
    std::vector<int> handle_at_;                      // by pre-order position
    std::vector<int> position_of_;                    // by handle
    std::vector<phylonode*> node_of_;                 // by handle
    std::vector<int> subtree_size_;                   // by handle: nodes in the node's subtree
    std::vector<std::vector<SiteMarker>> site_markers_;  // by site id, weighted sites only
    // Scratch of a search, zero outside it: by position, the change of the correction there.
    std::vector<std::int64_t> correction_steps_;
    const phylonode* root_ = nullptr;
    int root_handle_ = -1;

    static Effect effect_of(bool at_root, char from, char to, char state, int weight);
    Effect branch_effect(const familytree& tree, const phylonode* node) const;
    void apply(int handle, Effect effect, int sign);
    void index_markers(const familytree& tree, const phylonode* node);
    void forget_markers(const phylonode* node);
    int new_handle(phylonode* node, int position, std::int64_t key);
    void add_to_keys(int first, int end, std::int64_t delta);
    void add_correction(int handle, Effect correction);
    int corrected_min();
};

}  // namespace keldo
