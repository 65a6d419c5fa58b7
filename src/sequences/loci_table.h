#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/decimal.h"

namespace keldo {

class OutputFile;

// The loci table: one column ("slot") per aligned sequence, its slot number written downwards
// in the header rows, then one body row per alignment column, labelled with that column's
// reference position. Every row is a label field of at least six characters, then "c|" per
// slot, then a line end.

// Body rows built together before they are written: a band of consecutive alignment columns,
// one cell per slot in each. The table of thousands of genomes runs to tens of megabytes, so
// it is written band by band, never held whole.
class LociBand {
public:
    static constexpr int rows = 64;

    explicit LociBand(int slots);

    // The cell of slot j (counted from the table's first slot) in body row r of the band.
    char& cell(int r, int j) { return bytes_[r * row_bytes_ + cells_offset + 2 * static_cast<std::size_t>(j)]; }

    // Writes row r with its label: text, filled up to the field's width with spaces, then '|'.
    void write(OutputFile& out, int r, const char* label, int length);

private:
    // The cells start at the same offset in every row and the label goes right before them, so
    // a row is one contiguous run of bytes whatever the label's length.
    static constexpr std::size_t cells_offset = decimal_buffer_size + 1;

    int slots_;
    std::size_t row_bytes_;
    std::vector<char> bytes_;
};

// Sets the cells of body rows [first_row, first_row + count) of every slot; first_row is a
// multiple of LociBand::rows and count at most that.
using LociBandFill = std::function<void(int first_row, int count, LociBand& band)>;

// Writes the loci table of slots first..last (none when last < first) with `body_rows` body
// rows labelled positions[0 .. body_rows), their cells set band by band by `fill`. Throws
// KeldoError naming the path when it cannot be written.
void write_loci_table(const char* path, const int* positions, int first, int last, int body_rows, const LociBandFill& fill);
// The same into a file already open (not finished here).
void write_loci_table(OutputFile& out, const int* positions, int first, int last, int body_rows, const LociBandFill& fill);

}  // namespace keldo
