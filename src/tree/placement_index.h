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
// have for a base sequence (below); for a real sequence only the markers at sites where it
// differs from the base change, so the search adds their corrections to the subtrees
// concerned and reads the first smallest corrected key, leaving the keys as they are.
// The keys are one flat array in pre-order: the search is a single pass over it with a running
// correction, and an insertion moves the keys behind it. Both cost a few nanoseconds per node,
// far less than following the tree's nodes and markers through memory.
// The corrections cost a step per marker at every site where the sequence differs from the
// sequence the keys were made for, and a site that changed many times in the tree carries
// many markers. So the keys are made for a base sequence that holds, at each site with
// markers, the letter most leaves have there (the root's letter on a tie): a new sequence
// then differs from it at fewer and lighter sites than from the root. The corrected keys
// are the same whatever the base, so the base decides the work, never the node found.
// Sites of weight 0 carry no score and are left out. The index must follow every change of
// the tree: placement reports its splits; anything else that changes the tree drops it.
// Once the tree has doubled since the index was made, a new one is worth its making: its
// base follows the letters of the grown tree, and its handles follow pre-order again.
class PlacementIndex {
public:
    // Indexes the tree as it stands (it must have a root).
    explicit PlacementIndex(const familytree& tree);

    // Whether the index was built for this tree's current root.
    bool indexes(const familytree& tree) const;
    // Whether the tree has grown to twice the nodes it had when the index was made.
    bool outgrown() const { return node_of_.size() >= 2 * built_nodes_; }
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
    std::vector<phylonode*> node_of_;                 // by handle
    // Where a node's subtree lies in pre-order: its first position and its number of nodes,
    // side by side because a correction reads both.
    struct Span {
        int position;
        int size;
    };
    std::vector<Span> span_;                          // by handle
    std::vector<std::vector<SiteMarker>> site_markers_;  // by site id, weighted sites only
    // Scratch of a search, zero outside it: by position, the change of the correction there.
    std::vector<std::int64_t> correction_steps_;
    // By site id: the base letter where it is not the root's (0 where it is).
    std::vector<char> base_by_site_;
    // The base letter of every frame column, remade when the frame has grown.
    std::vector<char> base_text_;
    int base_text_columns_ = -1;
    std::size_t built_nodes_ = 0;
    const phylonode* root_ = nullptr;
    int root_handle_ = -1;

    static Effect effect_of(bool at_root, char from, char to, char state, int weight);
    char base_letter(const familytree& tree, int site) const;
    const char* base_text(const familytree& tree);
    void choose_base_letters(const familytree& tree, const std::vector<int>& leaves);
    void make_keys(const familytree& tree);
    Effect branch_effect(const familytree& tree, const phylonode* node) const;
    void apply(int handle, Effect effect, int sign);
    void index_markers(const familytree& tree, const phylonode* node);
    void forget_markers(const phylonode* node);
    int new_handle(phylonode* node);
    void insert_pair(int first, int first_handle, int second, int second_handle, std::int64_t key);
    void add_to_keys(int first, int end, std::int64_t delta);
    void prefetch_correction(const std::vector<SiteMarker>& markers, std::size_t i) const;
    void add_correction(int handle, Effect correction);
    int corrected_min();
};

}  // namespace keldo
