#include "optimize/row_differences.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace keldo {

namespace parsimony {

namespace {

// Calls `found(column)` for every column where `row` differs from `root`. Most of a row
// equals the root's: blocks that match whole are skipped with one comparison.
template <typename Found>
void for_each_difference(const char* row, const std::string& root, Found&& found) {
    constexpr int block = 64;
    const int width = static_cast<int>(root.size());
    for (int from = 0; from < width; from += block) {
        const int length = std::min(block, width - from);
        if (std::memcmp(row + from, root.data() + from, static_cast<std::size_t>(length)) == 0) continue;
        for (int c = from; c < from + length; ++c)
            if (row[c] != root[static_cast<std::size_t>(c)]) found(c);
    }
}

}  // namespace

RowDifferences::RowDifferences(int width, int sequences, int root_id,
                               const std::function<void(int id, char* out)>& read_row)
    : starts_(static_cast<std::size_t>(width) + 1, 0),
      first_(static_cast<std::size_t>(sequences)),
      last_(static_cast<std::size_t>(sequences)) {
    if (sequences == 0) return;
    std::vector<char> buffer(static_cast<std::size_t>(width) + 1);
    read_row(root_id, buffer.data());
    root_row_.assign(buffer.data(), static_cast<std::size_t>(width));
    // Counted first, so that every column's letters lie together without a copy of the rows.
    std::vector<std::size_t> counts(static_cast<std::size_t>(width), 0);
    for (int id = 0; id < sequences; ++id) {
        read_row(id, buffer.data());
        const std::string_view row(buffer.data(), static_cast<std::size_t>(width));
        const std::size_t first = row.find_first_not_of('-');
        // A row of gaps only: an empty span, every column missing.
        first_[static_cast<std::size_t>(id)] = first == std::string_view::npos ? 1 : static_cast<int>(first);
        last_[static_cast<std::size_t>(id)] = first == std::string_view::npos ? 0 : static_cast<int>(row.find_last_not_of('-'));
        if (first_[static_cast<std::size_t>(id)] > 0 || last_[static_cast<std::size_t>(id)] < width - 1) partial_.push_back(id);
        for_each_difference(buffer.data(), root_row_, [&](int c) { ++counts[static_cast<std::size_t>(c)]; });
    }
    for (std::size_t c = 0; c < counts.size(); ++c) starts_[c + 1] = starts_[c] + counts[c];
    letters_.resize(starts_.back());
    std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
    for (int id = 0; id < sequences; ++id) {
        read_row(id, buffer.data());
        for_each_difference(buffer.data(), root_row_, [&](int c) {
            letters_[next[static_cast<std::size_t>(c)]++] = {id, buffer[static_cast<std::size_t>(c)]};
        });
    }
}

RowDifferences::RowDifferences(const std::vector<std::string>& rows, int root_id)
    : RowDifferences(rows.empty() ? 0 : static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), root_id,
                     [&rows](int id, char* out) {
                         const std::string& row = rows[static_cast<std::size_t>(id)];
                         std::memcpy(out, row.c_str(), row.size() + 1);
                     }) {}

}  // namespace parsimony

}  // namespace keldo
