#pragma once

#include <cstddef>
#include <vector>

namespace keldo {

class familytree;
class phylonode;
class LociBand;

// The letters of many sequences of a tree, one band of consecutive columns at a time, for
// output written column by column. A band costs time in the number of sequences and of
// markers that fall into it, and memory in the band's width, whatever the number of columns:
// the tree is walked in pre-order once per band, each node's markers of the band applied on
// the way down and undone on leaving its subtree.
//
// The letters are those familytree::get_sequence gives: the nearest marker on the path to the
// root decides a column (the first in its node's list within a node), the root's row the rest.
class TreeColumnBands {
public:
    // Prepares the walk for the sequences `indices` (each must have a node), bands of `width` columns.
    TreeColumnBands(const familytree& tree, const std::vector<int>& indices, int width);

    // Sets band.cell(r, k) to the letter of indices[k] in column first_column + r, for r below
    // count; first_column is a multiple of the width, count at most the width.
    void fill(int first_column, int count, LociBand& band);

private:
    void write_transposed(int count, LociBand& band) const;
    struct Change {
        int node;    // pre-order number
        int offset;  // column within its band
        char letter;
    };
    struct Row {
        int node;  // pre-order number
        int slot;  // position in the list of indices
    };
    struct Undo {
        int until;  // pre-order number past the subtree of the node that made the change
        int offset;
        char letter;
    };

    void number_nodes(const familytree& tree, const std::vector<int>& indices);
    void sort_changes_into_bands(const familytree& tree);
    void undo_changes_before(int node);

    const char* root_row_;
    int width_;
    std::vector<const phylonode*> preorder_;
    std::vector<int> subtree_end_;        // per pre-order number
    std::vector<Row> rows_;               // by pre-order number
    std::vector<std::size_t> band_start_; // changes of band b: changes_[band_start_[b], band_start_[b + 1])
    std::vector<Change> changes_;         // by band, then pre-order number, then list order
    std::vector<char> letters_;           // the band's letters at the node being visited
    std::vector<char> slot_letters_;      // the band's letters of each slot, `width_` per slot
    std::vector<Undo> undo_;
};

}  // namespace keldo
