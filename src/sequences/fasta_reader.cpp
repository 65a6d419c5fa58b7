#include "sequences/fasta_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/input_file.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "sequences/fasta_bytes.h"

namespace keldo {

namespace {

// Large pieces: a plain file is read straight into them, with few system calls.
constexpr std::size_t piece_size = std::size_t{1} << 19;

constexpr int max_length = limits::max_sequence_length;
constexpr int max_sequences = limits::max_sequences;
constexpr int name_width = limits::name_buffer;

}  // namespace

FastaReader::FastaReader(FastaRecordSink& sink, InputFile& input, int first_index, bool warnings)
    : sink_(sink), input_(input), path_(input.path()), first_index_(first_index), warnings_(warnings),
      piece_(std::make_unique_for_overwrite<char[]>(piece_size)) {}

int FastaReader::read() {
    while (read_piece()) {
    }
    return headers_;
}

bool FastaReader::read_piece() {
    if (at_end_) return false;
    char* const chunk = piece_.get();
    const std::size_t count = input_.read(chunk, piece_size);
    if (count == 0) {
        finish_file();
        return false;
    }
    std::size_t k = 0;
    if (offset_ == 0) k = check_file_start(chunk, count);
    while (k < count) {
        k = copy_plain_letters(chunk, k, count);
        if (k < count) {
            take(chunk[k], k);
            ++k;
        }
    }
    offset_ += count;
    return true;
}

void FastaReader::finish_file() {
    end_line();
    finish_sequence();
    at_end_ = true;
    if (gaps_ > 0 && warnings_)
        warn(quoted(path_) + ": " + std::to_string(gaps_) + (gaps_ == 1 ? " gap character" : " gap characters") +
             " '-' removed from its sequences; keldo aligns the letters itself");
}

// Refuses a file in a compressed format other than gzip, which would only read as "binary";
// skips a UTF-8 byte order mark. Returns where the text starts.
std::size_t FastaReader::check_file_start(const char* bytes, std::size_t count) {
    if (const char* format = foreign_compression(bytes, count))
        throw KeldoError(quoted(path_) + ": compressed with " + format +
                         ", which keldo does not read; decompress it first (gzip files are read as they are)");
    start_looks_binary_ = looks_binary(bytes, count);
    return skip_byte_order_mark(bytes, count);
}

// The common case, a sequence line, in one tight loop: letters are folded and appended
// directly, eight at a time while they last; every other byte stops the loop. Returns where
// it stopped.
// The loop works on local copies of the members: a store through a char pointer could alias
// them, which would cost a reload and a store of the length per byte.
std::size_t FastaReader::copy_plain_letters(const char* bytes, std::size_t k, std::size_t count) {
    if (line_ != Line::text) return k;
    reserve_text(static_cast<std::size_t>(text_length_) + (count - k));
    char* const text = text_.data();
    int length = text_length_;
    for (; count - k >= 8 && max_length - length >= 8; k += 8, length += 8)
        if (!upper_case_letters8(bytes + k, text + length)) break;
    for (; k < count; ++k) {
        const char letter = upper_case_letter(bytes[k]);
        if (letter == 0) break;
        if (length == max_length) break;  // append() reports it
        text[length++] = letter;
    }
    text_length_ = length;
    return k;
}

void FastaReader::take(char c, std::size_t k) {
    const std::size_t position = offset_ + k;
    if (after_cr_) after_line_ending_cr(c == '\n');
    if (c == '\n' || c == '\r') {
        // CR LF is one line end; a CR anywhere else ends a line of its own.
        const bool second_half_of_crlf = c == '\n' && after_cr_;
        after_cr_ = c == '\r';
        if (!second_half_of_crlf) {
            if (c == '\r') cr_ended_header_ = line_ == Line::header;
            if (c == '\n' && line_number_ == suspect_line_) warn_header_text_read_as_letters();
            end_line();
            ++line_number_;
        }
        line_start_ = position + 1;
        return;
    }
    after_cr_ = false;
    if (c == '\0') throw KeldoError(quoted(path_) + ": holds a zero byte at " + where(position) + ": " + binary_file);
    if (line_ == Line::start) {
        if (c == '>') {
            line_ = Line::header;
            name_length_ = 0;
            return;
        }
        line_ = headers_ == 0 ? Line::before_first_header : Line::text;
    }
    switch (line_) {
        case Line::header:
            if (name_length_ < name_width - 2) name_[1 + name_length_++] = c;
            break;
        case Line::text:
            take_in_sequence(c, position);
            break;
        case Line::before_first_header:
            if (c != ' ' && c != '\t') refuse_text_before_header(c, position);
            break;
        case Line::start:
            break;
    }
}

void FastaReader::take_in_sequence(char c, std::size_t position) {
    if (c == ' ' || c == '\t') return;
    if (c == '-') {
        ++gaps_;
        return;
    }
    const char letter = upper_case_letter(c);
    if (letter == 0) refuse_byte(c, position);
    append(letter);
}

// A CR ended the previous line; `lf` tells whether an LF follows it (one CR LF line end). A
// header ended by a CR alone whose next line ends in LF is a stray CR inside the header
// (copied from another program): the header's rest would silently become the start of the
// sequence ("complete genome" read as COMPLETEGENOME). A file whose lines all end in CR alone
// (old Mac files) is read as it is, without a word.
void FastaReader::after_line_ending_cr(bool lf) {
    if (lf) {
        if (line_number_ - 1 == suspect_line_) warn_header_text_read_as_letters();
    } else if (cr_ended_header_) {
        suspect_line_ = line_number_;
        suspect_from_ = text_length_;
    }
    cr_ended_header_ = false;
}

void FastaReader::warn_header_text_read_as_letters() {
    const bool letters_added = in_sequence_ && text_length_ > suspect_from_;
    suspect_line_ = -1;
    if (!letters_added || !warnings_) return;
    warn(quoted(path_) + ": sequence " + current_sequence() + ": a carriage return (CR) ends its header, and line " +
         std::to_string(header_line_ + 1) + " after it, read as sequence letters, ends like the other lines of the file; "
         "if that text belongs to the header, remove the CR");
}

void FastaReader::refuse_byte(char c, std::size_t position) const {
    const auto byte = static_cast<unsigned char>(c);
    std::string why = "a sequence holds only letters (A-Z: bases and IUPAC codes), '-', spaces and line ends";
    if (byte >= '0' && byte <= '9') why += "; digits belong to other formats (GenBank, EMBL), not FASTA";
    if (is_control_byte(byte)) why += std::string("; ") + binary_file + "?";
    throw KeldoError(quoted(path_) + ": sequence " + current_sequence() + " holds '" + shown_byte(byte) + "' at " +
                     where(position) + ": " + why);
}

void FastaReader::refuse_text_before_header(char c, std::size_t position) const {
    if (start_looks_binary_ || is_control_byte(static_cast<unsigned char>(c)))
        throw KeldoError(quoted(path_) + ": " + binary_file);
    throw KeldoError(quoted(path_) + ": not a FASTA file: text before the first header line (a line starting with '>') at " +
                     where(position));
}

std::string FastaReader::where(std::size_t position) const {
    return "line " + std::to_string(line_number_) + ", column " + std::to_string(position - line_start_ + 1);
}

std::string FastaReader::current_sequence() const {
    return std::to_string(first_index_ + headers_ - 1) + " " + quoted(current_name_);
}

void FastaReader::end_line() {
    if (line_ == Line::header) start_sequence();
    line_ = Line::start;
}

void FastaReader::start_sequence() {
    finish_sequence();
    name_[0] = '>';
    name_[name_length_ + 1] = '\0';
    const long long slot = static_cast<long long>(first_index_) + headers_;
    if (slot >= max_sequences)
        throw KeldoError(quoted(path_) + ": sequence " + quoted(name_) + " would be number " + std::to_string(slot + 1) +
                         ", more than the " + std::to_string(max_sequences) + " that 32-bit indices number");
    ++headers_;
    header_line_ = line_number_;
    current_name_.assign(name_, static_cast<std::size_t>(name_length_) + 1);
    sink_.take_header(static_cast<int>(slot), name_, static_cast<std::size_t>(name_length_) + 1);
    in_sequence_ = true;
    text_length_ = 0;
}

void FastaReader::append(char letter) {
    if (text_length_ == max_length)
        throw KeldoError(quoted(path_) + ": sequence " + current_sequence() + " is longer than " +
                         std::to_string(max_length) + " letters");
    reserve_text(static_cast<std::size_t>(text_length_) + 1);
    text_[text_length_++] = letter;
}

// The text buffer grows by doubling, keeping what it holds: one sequence of any length costs
// amortised constant time per letter.
void FastaReader::reserve_text(std::size_t needed) {
    if (needed > text_.size()) text_.resize(std::max(needed, 2 * text_.size()));
}

// Hands the finished record over. A record without a letter is refused: it holds no genome
// to place (a header left over from an editor, a download cut between records), and many of
// them would only make placement slow.
void FastaReader::finish_sequence() {
    if (!in_sequence_) return;
    if (text_length_ == 0)
        throw KeldoError(quoted(path_) + ": sequence " + current_sequence() + " is empty: no letter follows its header (line " +
                         std::to_string(header_line_) + "); remove the record or add its sequence");
    sink_.take_letters(first_index_ + headers_ - 1, text_.data(), static_cast<std::size_t>(text_length_));
    in_sequence_ = false;
}

}  // namespace keldo
