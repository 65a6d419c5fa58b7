#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/limits.h"

namespace keldo {

class InputFile;

// Where a FastaReader hands the records it reads: each header as its line ends, each record's
// letters once the record is complete. Records are numbered by their index in the store they
// belong to.
class FastaRecordSink {
public:
    // The header line as written, '>' included, at most limits::name_buffer - 1 bytes.
    virtual void take_header(int index, const char* header, std::size_t length) = 0;
    // Every letter of the record, folded to upper case; at least one.
    virtual void take_letters(int index, const char* letters, std::size_t length) = 0;

protected:
    ~FastaRecordSink() = default;
};

// Reads one FASTA file a piece at a time, so that a caller can take its records as they come
// and no file is ever held whole. LF, CR LF and CR alone each end a line. A header line names
// the next record (its first 255 characters, '>' included, kept as written); the lines after
// it are joined into that record's letters, folded to upper case, spaces, tabs and gap
// characters '-' dropped. Any other byte in a sequence line is refused: the letters go on into
// a tree file, whose format carries letters only. Errors are thrown as KeldoError naming the
// file, the record (by index and header) and the line.
class FastaReader {
public:
    // The file's records get the indices first_index, first_index + 1, ... With `warnings`
    // false the reader keeps its warnings (gaps removed, a CR inside a header) to itself: the
    // file was read once before and they were given then.
    FastaReader(FastaRecordSink& sink, InputFile& input, int first_index, bool warnings = true);

    // Reads the next piece of the file and hands over the records it completes; returns false
    // once the file is read to its end, its last record handed over.
    bool read_piece();
    // Reads the whole file; returns the number of its records.
    int read();
    int records() const { return headers_; }

private:
    enum class Line { start, header, text, before_first_header };

    std::size_t check_file_start(const char* bytes, std::size_t count);
    std::size_t copy_plain_letters(const char* bytes, std::size_t k, std::size_t count);
    void take(char c, std::size_t k);
    void take_in_sequence(char c, std::size_t position);
    void after_line_ending_cr(bool lf);
    void warn_header_text_read_as_letters();
    [[noreturn]] void refuse_byte(char c, std::size_t position) const;
    [[noreturn]] void refuse_text_before_header(char c, std::size_t position) const;
    std::string where(std::size_t position) const;
    std::string current_sequence() const;
    void end_line();
    void start_sequence();
    void append(char letter);
    void reserve_text(std::size_t needed);
    void finish_sequence();
    void finish_file();

    static constexpr const char* binary_file = "a binary file, not FASTA text";

    FastaRecordSink& sink_;
    InputFile& input_;
    const std::string& path_;
    const int first_index_;
    const bool warnings_;
    std::unique_ptr<char[]> piece_;  // the bytes of the piece being read
    bool at_end_ = false;
    Line line_ = Line::start;
    bool after_cr_ = false;
    bool start_looks_binary_ = false;
    std::size_t offset_ = 0;      // of the piece being read, in the file's (decompressed) bytes
    std::size_t line_start_ = 0;  // offset of the current line's first byte
    long line_number_ = 1;
    long header_line_ = 0;  // of the sequence being read
    bool cr_ended_header_ = false;  // the last line end was a CR that ended a header
    long suspect_line_ = -1;        // the line after a header ended by a CR alone
    int suspect_from_ = 0;          // the length of the sequence when that line began
    long gaps_ = 0;
    int headers_ = 0;
    char name_[limits::name_buffer];
    int name_length_ = 0;        // after the '>'
    std::string current_name_;   // the header of the record being read, for messages
    std::vector<char> text_;     // letters of the sequence being read
    bool in_sequence_ = false;
    int text_length_ = 0;
};

}  // namespace keldo
