#include "formats/unplain_columns.h"

#include <algorithm>
#include <bit>

namespace keldo {

UnplainColumns::UnplainColumns(const ReferenceRow& reference)
    : reference_(reference.row()), columns_(reference.row().size()), bits_((columns_ + 63) / 64, 0) {}

void UnplainColumns::set(std::size_t column, char letter) {
    const std::uint64_t bit = std::uint64_t{1} << (column % 64);
    if (is_plain_column(reference_[column], letter)) bits_[column / 64] &= ~bit;
    else bits_[column / 64] |= bit;
}

void UnplainColumns::reset(std::string_view row) {
    std::fill(bits_.begin(), bits_.end(), 0);
    const std::size_t n = std::min(columns_, row.size());
    for (std::size_t c = 0; c < n; ++c) set(c, row[c]);
}

void UnplainColumns::update(std::string_view row, std::span<const RunMarker> changes) {
    for (const RunMarker& change : changes) {
        const auto column = static_cast<std::size_t>(change.column);
        if (column < columns_ && column < row.size()) set(column, row[column]);
    }
}

const std::vector<int>& UnplainColumns::list() {
    list_.clear();
    for (std::size_t word = 0; word < bits_.size(); ++word)
        for (std::uint64_t w = bits_[word]; w != 0; w &= w - 1)
            list_.push_back(static_cast<int>(word * 64 + static_cast<std::size_t>(std::countr_zero(w))));
    return list_;
}

}  // namespace keldo
