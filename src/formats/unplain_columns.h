#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "variants/profile.h"
#include "formats/run_tree.h"

namespace keldo {

// The columns where a row is not plain against the reference (is_plain_column false), kept
// as one bit per column while a walk over the tree changes the row a few columns at a time.
class UnplainColumns {
public:
    explicit UnplainColumns(const ReferenceRow& reference);

    // Reads every column of `row`.
    void reset(std::string_view row);
    // Reads again only the columns that `changes` touched.
    void update(std::string_view row, std::span<const RunMarker> changes);
    // The columns in increasing order.
    const std::vector<int>& list();

private:
    void set(std::size_t column, char letter);

    const std::string& reference_;
    std::size_t columns_;
    std::vector<std::uint64_t> bits_;
    std::vector<int> list_;
};

}  // namespace keldo
