#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/decimal.h"
#include "platform/files.h"
#include "sequences/dna_data.h"

void DNAdata::Save(const char* path) const {
    OutputFile out(path);
    for (int i = 0; i < nseq; ++i) {
        out.write(">", 1);
        out.write(seqname[i], std::strlen(seqname[i]));
        out.write("\n", 1);
        out.write(seq[i], std::strlen(seq[i]));
        out.write("\n", 1);
    }
    out.finish();
}

namespace {

constexpr int label_width = 6;
constexpr int block_rows = 64;  // body rows built together, one cache line of every text

// Rows of the loci table, built in one buffer and written with one call each: the table of
// 2,000 genomes runs to tens of megabytes. Every row is a label field, then "c|" per slot,
// then a line end; the cells start at the same offset in every row, and the label is put
// right before them, so a row is one contiguous run of bytes whatever the label's length.
class LociRows {
public:
    LociRows(int slots, int rows)
        : slots_(slots), row_bytes_(cells_offset + 2 * static_cast<std::size_t>(slots) + 1), bytes_(row_bytes_ * rows) {
        for (int r = 0; r < rows; ++r) {
            char* cells = row(r) + cells_offset;
            for (int j = 0; j < slots; ++j) cells[2 * j + 1] = '|';
            cells[2 * static_cast<std::size_t>(slots)] = '\n';
        }
    }

    // The cell of slot j (counted from the first slot of the range) in row r.
    char& cell(int r, int j) { return row(r)[cells_offset + 2 * static_cast<std::size_t>(j)]; }

    // Writes row r with its label: text, filled up to the field's width with spaces, then '|'.
    void write(OutputFile& out, int r, const char* label, int length) {
        const int field = std::max(length, label_width);
        char* start = row(r) + cells_offset - field - 1;
        std::memcpy(start, label, length);
        std::memset(start + length, ' ', field - length);
        start[field] = '|';
        out.write(start, field + 1 + 2 * static_cast<std::size_t>(slots_) + 1);
    }

private:
    static constexpr std::size_t cells_offset = decimal_buffer_size + 1;
    char* row(int r) { return bytes_.data() + r * row_bytes_; }

    int slots_;
    std::size_t row_bytes_;
    std::vector<char> bytes_;
};

}  // namespace

void DNAdata::SaveSiteID(const char* path, const int* positions, int first, int last) const {
    int rows = 0;  // the longest text of the range
    for (int i = first; i <= last; ++i) rows = std::max(rows, seqlen[i]);
    char digits[decimal_buffer_size];
    const int digit_rows = int_to_decimal(last, digits);
    const int slots = std::max(0, last - first + 1);

    OutputFile out(path);
    LociRows block(slots, block_rows);
    for (int r = 0; r < digit_rows; ++r) {
        for (int i = first; i <= last; ++i) {
            int length = int_to_decimal(i, digits);
            block.cell(0, i - first) = r < length ? digits[r] : ' ';
        }
        block.write(out, 0, "", 0);
    }
    for (int j = 0; j < slots; ++j) block.cell(0, j) = ' ';
    block.write(out, 0, "", 0);

    // Body rows in blocks: each text is read along its length, a cache line at a time,
    // rather than one byte per text per row.
    for (int p0 = 0; p0 < rows; p0 += block_rows) {
        const int count = std::min(block_rows, rows - p0);
        for (int i = first; i <= last; ++i) {
            const char* text = seq[i] + p0;
            const int held = std::clamp(seqlen[i] - p0, 0, count);
            const int j = i - first;
            for (int r = 0; r < held; ++r) block.cell(r, j) = text[r];
            for (int r = held; r < count; ++r) block.cell(r, j) = ' ';
        }
        for (int r = 0; r < count; ++r) block.write(out, r, digits, int_to_decimal(positions[p0 + r], digits));
    }
    out.finish();
}
