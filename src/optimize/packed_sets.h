#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "optimize/state_code.h"

namespace keldo {

namespace parsimony {

// One state set per node and column, two to a byte. It holds the sets of the search, where
// gaps are missing data: a non-empty set of A, C, G and T (1 to 15) or missing, kept as 0
// (no set is empty). At 50,000 genomes a byte per set took 700 MB for one such matrix.
class PackedSets {
public:
    // The sets of one node, read only.
    class Row {
    public:
        explicit Row(const std::uint8_t* bytes) : bytes_(bytes) {}
        StateSet operator[](int column) const {
            const auto nibble = static_cast<StateSet>((bytes_[column >> 1] >> ((column & 1) << 2)) & 15);
            return nibble == 0 ? missing : nibble;
        }

    private:
        const std::uint8_t* bytes_;
    };

    PackedSets(int nodes, int width)
        : stride_((static_cast<std::size_t>(width) + 1) / 2), bytes_(static_cast<std::size_t>(nodes) * stride_, 0) {}

    Row of(int node) const { return Row(bytes_.data() + static_cast<std::size_t>(node) * stride_); }
    StateSet get(int node, int column) const { return of(node)[column]; }
    // `value` is a set of the search: 1 to 15, or missing.
    void set(int node, int column, StateSet value) {
        assert(value == missing || (value > 0 && value < gap_state));
        std::uint8_t& byte = bytes_[static_cast<std::size_t>(node) * stride_ + static_cast<std::size_t>(column >> 1)];
        const int shift = (column & 1) << 2;
        byte = static_cast<std::uint8_t>((byte & ~(15 << shift)) | (nibble(value) << shift));
    }

    // A node's sets in every column, `width` of them: two a byte at a time.
    void set_row(int node, const StateSet* values, int width) {
        std::uint8_t* bytes = bytes_.data() + static_cast<std::size_t>(node) * stride_;
        for (int k = 0; k + 1 < width; k += 2) bytes[k >> 1] = static_cast<std::uint8_t>(nibble(values[k]) | (nibble(values[k + 1]) << 4));
        if (width % 2 != 0) bytes[width >> 1] = nibble(values[width - 1]);
    }

private:
    static std::uint8_t nibble(StateSet value) { return static_cast<std::uint8_t>(value == missing ? 0 : value); }

    std::size_t stride_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace parsimony

}  // namespace keldo
