#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace keldo {

// The column arrays of the common alignment frame: one element per column (or per site id),
// all of `capacity()` elements, frame texts with a terminating zero. They grow together keeping
// their contents. A merge builds the next frame in the spare buffers while it reads the current
// ones, then exchanges the two sets.
class ColumnFrame {
public:
    std::unique_ptr<char[]> comb_root;  // combined root: a letter of some sequence in every column
    std::unique_ptr<char[]> root_seq;   // the root's sequence, gaps included
    std::unique_ptr<char[]> new_seq;    // the sequence merged last, aligned to the frame
    std::unique_ptr<int[]> loci_id;     // site id of each column
    std::unique_ptr<int[]> pos_id;      // column of each site id
    std::unique_ptr<int[]> crs_pos;     // reference position of each column
    std::unique_ptr<int[]> crs_ins;     // offset inside an insertion after that reference position
    std::unique_ptr<char[]> spare_comb_root;
    std::unique_ptr<char[]> spare_root_seq;
    std::unique_ptr<char[]> node_seq;   // scratch rows for a node's and its parent's sequence
    std::unique_ptr<char[]> parent_seq;
    std::unique_ptr<int[]> spare_loci_id;
    std::unique_ptr<int[]> site_weight;  // placement weight of each site id

    std::size_t capacity() const { return capacity_; }
    // Grows every buffer, keeping its contents, to hold `columns` columns and a zero, at most
    // `max_columns`; sites new to the frame are weighed by `weight_of_site`. Throws KeldoError
    // beyond `max_columns`, leaving the frame as it was.
    void reserve(std::size_t columns, std::size_t max_columns, const std::function<int(std::size_t)>& weight_of_site);
    // Makes the frame built in the spare buffers (combined root, root sequence, site ids) the
    // current one; the current one becomes spare.
    void swap_spare_frame();
    // Makes the root sequence built in `spare_root_seq` the current one.
    void swap_spare_root_seq();

private:
    std::size_t capacity_ = 0;
};

}  // namespace keldo
