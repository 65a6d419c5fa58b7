#include "sequences/loci_table.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace keldo {

namespace {

constexpr int label_width = 6;

}  // namespace

LociBand::LociBand(int slots)
    : slots_(slots), row_bytes_(cells_offset + 2 * static_cast<std::size_t>(slots) + 1), bytes_(row_bytes_ * rows) {
    for (int r = 0; r < rows; ++r) {
        char* cells = bytes_.data() + r * row_bytes_ + cells_offset;
        for (int j = 0; j < slots; ++j) cells[2 * static_cast<std::size_t>(j) + 1] = '|';
        cells[2 * static_cast<std::size_t>(slots)] = '\n';
    }
}

void LociBand::write(OutputFile& out, int r, const char* label, int length) {
    const int field = std::max(length, label_width);
    char* start = bytes_.data() + r * row_bytes_ + cells_offset - field - 1;
    std::memcpy(start, label, length);
    std::memset(start + length, ' ', field - length);
    start[field] = '|';
    out.write(start, field + 1 + 2 * static_cast<std::size_t>(slots_) + 1);
}

void write_loci_table(const char* path, const int* positions, int first, int last, int body_rows, const LociBandFill& fill) {
    OutputFile out(path);
    write_loci_table(out, positions, first, last, body_rows, fill);
    out.finish();
}

void write_loci_table(OutputFile& out, const int* positions, int first, int last, int body_rows, const LociBandFill& fill) {
    char digits[decimal_buffer_size];
    const int digit_rows = int_to_decimal(last, digits);
    const int slots = std::max(0, last - first + 1);

    LociBand band(slots);
    for (int r = 0; r < digit_rows; ++r) {
        for (int i = first; i <= last; ++i) {
            int length = int_to_decimal(i, digits);
            band.cell(0, i - first) = r < length ? digits[r] : ' ';
        }
        band.write(out, 0, "", 0);
    }
    for (int j = 0; j < slots; ++j) band.cell(0, j) = ' ';
    band.write(out, 0, "", 0);

    for (int p0 = 0; p0 < body_rows; p0 += LociBand::rows) {
        const int count = std::min(LociBand::rows, body_rows - p0);
        fill(p0, count, band);
        for (int r = 0; r < count; ++r) band.write(out, r, digits, int_to_decimal(positions[p0 + r], digits));
    }
}

}  // namespace keldo
