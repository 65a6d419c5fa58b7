#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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
// A subtree is a run of the pre-order, so a correction changes a running sum at three
// positions.
// The keys lie in blocks of consecutive pre-order positions, each with its smallest key and an
// amount added to all of its keys. A block that no correction step falls inside is read from
// its smallest key alone; the others are read key by key, lowest bound first, only while their
// bound can still beat the best key found. An insertion moves the keys of one block, and a
// block that grows too long is split, so neither a search nor an insertion visits every node.
// Sites of weight 0 carry no score and are left out. The index must follow every change of
// the tree: placement reports its splits; anything else that changes the tree drops it.
class PlacementIndex {
public:
    // Blocks hold from `block_size` to twice as many keys (fewer only at the end and before
    // the first split); the default suits trees of thousands to millions of nodes, and tests
    // use tiny blocks to put block edges everywhere.
    static constexpr int default_block_size = 128;

    // Indexes the tree as it stands (it must have a root).
    explicit PlacementIndex(const familytree& tree, int block_size = default_block_size);

    // Whether the index was built for this tree's current root.
    bool indexes(const familytree& tree) const;
    // The first node in pre-order with the lowest score for the merged sequence in new_seq.
    phylonode* best_node(const familytree& tree);
    // The same node found by one pass over every key, kept as the reference of the bounded search.
    phylonode* best_node_by_full_pass(const familytree& tree);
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
    // Consecutive pre-order positions. A key is keys[slot] + added; `least` is the smallest of
    // `keys` and `least_slot` its first slot.
    struct Block {
        std::vector<std::int64_t> keys;
        std::vector<int> handles;
        std::int64_t added = 0;
        std::int64_t least = 0;
        int least_slot = 0;
    };
    // A block that a correction step falls inside, to be read key by key if it can still win.
    struct OpenBlock {
        std::int64_t bound;       // no corrected key of the block is below it
        int rank;
        std::int64_t correction;  // at the block's first position
    };
    struct Best {
        std::int64_t key = 0;
        int position = -1;
        bool beaten_by(std::int64_t other_key, int other_position) const {
            return position < 0 || other_key < key || (other_key == key && other_position < position);
        }
    };

    const int block_size_;
    std::vector<Block> blocks_;                       // by block id
    std::vector<int> block_order_;                    // block ids in pre-order
    std::vector<int> rank_of_block_;                  // by block id: place in block_order_
    std::vector<int> block_start_;                    // by rank: position of the first key
    int node_count_ = 0;
    // Where a node's key is and how far its subtree reaches, together so that a search meets
    // them in one load per marker.
    struct Place {
        int block;         // block id
        int slot;          // slot in the block
        int subtree_size;  // nodes in the node's subtree
    };
    std::vector<Place> place_of_;                     // by handle
    std::vector<phylonode*> node_of_;                 // by handle
    std::vector<std::vector<SiteMarker>> site_markers_;  // by site id, weighted sites only
    // What the correction steps of a search do inside one block.
    struct BlockSteps {
        std::int64_t sum = 0;      // of all steps in the block
        std::int64_t falls = 0;    // of the negative steps after its first position
        bool touched = false;      // a step is in the block
        bool open = false;         // a step is after its first position
    };
    // Scratch of a search, zero outside it: by position, the change of the running correction
    // there; by rank, what the steps do in the block; and where the search wrote.
    std::vector<std::int64_t> position_steps_;
    std::vector<BlockSteps> block_steps_;
    std::vector<int> touched_positions_;
    std::vector<int> touched_ranks_;
    std::vector<OpenBlock> open_blocks_;
    const phylonode* root_ = nullptr;
    int root_handle_ = -1;

    static Effect effect_of(bool at_root, char from, char to, char state, int weight);
    Effect branch_effect(const familytree& tree, const phylonode* node) const;
    void apply(int handle, Effect effect, int sign);
    void index_markers(const familytree& tree, const phylonode* node);
    void forget_markers(const phylonode* node);

    int position_of(int handle) const;
    std::pair<int, int> locate(int position) const;  // (rank, slot)
    std::int64_t key_at(int position) const;
    static void find_least(Block& block);
    int register_node(phylonode* node);
    void append_block(std::vector<std::int64_t> keys, std::vector<int> handles);
    void renumber_from(int rank);
    void split_block(int rank);
    int new_handle(phylonode* node, int position, std::int64_t key);
    void add_to_keys(int first, int end, std::int64_t delta);

    int block_end(int rank) const;
    void add_step(int position, int rank, std::int64_t change);
    void gather_steps(const familytree& tree);
    void clear_steps();
    void read_closed_blocks(Best& best);
    void read_open_blocks(Best& best);
    void read_open_block(const OpenBlock& open, Best& best) const;
    int handle_at(int position) const;
};
