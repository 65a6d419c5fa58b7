#include "tree/column_frame.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/error.h"

namespace keldo {

namespace {

// A buffer of `capacity` elements holding the first `kept` elements of `old`; the rest is left
// uninitialised: the frame is written before it is read.
template <class T>
std::unique_ptr<T[]> regrown(const std::unique_ptr<T[]>& old, std::size_t kept, std::size_t capacity) {
    auto grown = std::make_unique_for_overwrite<T[]>(capacity);
    if (old && kept > 0) std::memcpy(grown.get(), old.get(), sizeof(T) * kept);
    return grown;
}

}  // namespace

void ColumnFrame::reserve(std::size_t columns, std::size_t max_columns, const std::function<int(std::size_t)>& weight_of_site) {
    if (columns > max_columns)
        throw KeldoError("the alignment frame would grow to " + std::to_string(columns) + " columns, beyond the " +
                         std::to_string(max_columns) + " that 32-bit site ids number");
    if (columns + 1 <= capacity_) return;
    // Doubling keeps the copies of a frame that grows column by column linear in all.
    const std::size_t capacity = std::min(std::max(columns + 1, 2 * capacity_), max_columns + 1);
    const std::size_t kept = capacity_;
    for (auto* text : {&comb_root, &root_seq, &new_seq, &spare_comb_root, &spare_root_seq, &node_seq, &parent_seq})
        *text = regrown(*text, kept, capacity);
    for (auto* numbers : {&loci_id, &pos_id, &crs_pos, &crs_ins, &spare_loci_id, &site_weight})
        *numbers = regrown(*numbers, kept, capacity);
    for (std::size_t s = kept; s < capacity; ++s) site_weight[s] = weight_of_site(s);
    capacity_ = capacity;
}

void ColumnFrame::swap_spare_frame() {
    std::swap(comb_root, spare_comb_root);
    std::swap(root_seq, spare_root_seq);
    std::swap(loci_id, spare_loci_id);
}

void ColumnFrame::swap_spare_root_seq() {
    std::swap(root_seq, spare_root_seq);
}

}  // namespace keldo
