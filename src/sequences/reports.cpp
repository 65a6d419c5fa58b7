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

// One row of the loci table, built in one buffer and written with one call: the table of
// 2,000 genomes runs to tens of megabytes.
class LociRow {
public:
    explicit LociRow(int slots) : bytes_(decimal_buffer_size + 2 * static_cast<std::size_t>(slots) + 2) {}

    void label(const char* text, int length) {
        std::memcpy(bytes_.data(), text, length);
        length_ = std::max(length, label_width);
        std::memset(bytes_.data() + length, ' ', length_ - length);
        bytes_[length_++] = '|';
    }
    void cell(char c) {
        bytes_[length_++] = c;
        bytes_[length_++] = '|';
    }
    void write_to(OutputFile& out) {
        bytes_[length_++] = '\n';
        out.write(bytes_.data(), length_);
    }

private:
    std::vector<char> bytes_;
    std::size_t length_ = 0;
};

}  // namespace

void DNAdata::SaveSiteID(const char* path, const int* positions, int first, int last) const {
    int rows = 0;  // the longest text of the range
    for (int i = first; i <= last; ++i) rows = std::max(rows, seqlen[i]);
    char digits[decimal_buffer_size];
    const int digit_rows = int_to_decimal(last, digits);
    const int slots = std::max(0, last - first + 1);

    OutputFile out(path);
    LociRow row(slots);
    for (int r = 0; r < digit_rows; ++r) {
        row.label("", 0);
        for (int i = first; i <= last; ++i) {
            int length = int_to_decimal(i, digits);
            row.cell(r < length ? digits[r] : ' ');
        }
        row.write_to(out);
    }
    row.label("", 0);
    for (int i = first; i <= last; ++i) row.cell(' ');
    row.write_to(out);

    for (int p = 0; p < rows; ++p) {
        row.label(digits, int_to_decimal(positions[p], digits));
        for (int i = first; i <= last; ++i) row.cell(p < seqlen[i] ? seq[i][p] : ' ');
        row.write_to(out);
    }
    out.finish();
}
