#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/error.h"
#include "platform/files.h"
#include "sequences/dna_data.h"

namespace {

std::string quoted(const char* text) { return std::string("\"") + text + "\""; }

// Closes the input file when reading ends, also by an exception.
struct InputFile {
    FILE* file;
    ~InputFile() { std::fclose(file); }
};

// Reads one FASTA file into the free slots of a store, byte by byte over large reads, so that
// lines of any length cost nothing extra. Line ends are LF or CR LF; a last line without line
// end counts whole. A header line names the next slot (its first 255 characters, '>'
// included); the lines after it are joined into that slot's text, spaces and tabs dropped.
class FastaReader {
public:
    FastaReader(DNAdata& store, const char* path) : store_(store), path_(path) {}

    int read(FILE* file) {
        char chunk[1 << 15];
        std::size_t count;
        while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            for (std::size_t k = 0; k < count;) {
                k = copy_plain_letters(chunk, k, count);
                if (k < count) take(chunk[k++]);
            }
        }
        if (std::ferror(file)) throw KeldoError("cannot read " + quoted(path_) + ": " + std::strerror(errno));
        end_line();
        finish_sequence();
        return headers_;
    }

private:
    enum class Line { start, header, text, before_first_header };

    // The common case, a sequence line, in one tight loop: bytes that need no decision (not a
    // line end, space, tab or control byte, and not a lower-case letter not yet warned of) are
    // appended directly. Returns where the loop stopped.
    // The loop works on local copies of the members: a store through a char pointer could
    // alias them, which would cost a reload and a store of the length per byte.
    std::size_t copy_plain_letters(const char* bytes, std::size_t k, std::size_t count) {
        if (line_ != Line::text || cr_pending_) return k;
        char* const text = text_;
        int length = text_length_;
        const bool lower_case_warned = warned_lower_case_;
        for (; k < count; ++k) {
            const char c = bytes[k];
            if (static_cast<unsigned char>(c) <= ' ' || (c >= 'a' && c <= 'z' && !lower_case_warned)) break;
            if (length == DNAdata::max_length) break;  // append() reports it
            text[length++] = c;
        }
        text_length_ = length;
        return k;
    }

    void take(char c) {
        // A zero byte would end the stored text early and silently drop the rest of the
        // sequence; it only turns up in files that are not text.
        if (c == '\0') throw KeldoError(quoted(path_) + ": holds a zero byte; it is not a text FASTA file");
        if (c == '\n') {
            cr_pending_ = false;  // a CR right before LF belongs to the line end
            end_line();
            return;
        }
        if (cr_pending_) {
            cr_pending_ = false;
            put('\r');
        }
        if (c == '\r') {
            cr_pending_ = true;
            return;
        }
        put(c);
    }

    void put(char c) {
        if (line_ == Line::start) {
            if (c == '>') {
                line_ = Line::header;
                name_length_ = 0;
            } else {
                line_ = headers_ == 0 ? Line::before_first_header : Line::text;
            }
        }
        switch (line_) {
            case Line::header:
                if (name_length_ < DNAdata::name_width - 1) name_[name_length_++] = c;
                break;
            case Line::text:
                if (c != ' ' && c != '\t') append(c);
                break;
            case Line::before_first_header:
                if (c != ' ' && c != '\t' && c != '\r')
                    throw KeldoError(quoted(path_) + ": text before the first header line (a line starting with '>')");
                break;
            case Line::start:
                break;
        }
    }

    void end_line() {
        if (line_ == Line::header) start_sequence();
        line_ = Line::start;
    }

    void start_sequence() {
        finish_sequence();
        name_[name_length_] = '\0';
        int slot = store_.nseq + headers_;
        if (slot >= DNAdata::max_sequences)
            throw KeldoError(quoted(path_) + ": sequence " + quoted(name_) + " would be number " + std::to_string(slot + 1) +
                             ", but keldo holds at most " + std::to_string(DNAdata::max_sequences) + " sequences");
        ++headers_;
        std::memcpy(store_.seqname[slot], name_, name_length_ + 1);
        text_ = store_.seq[slot];
        text_length_ = 0;
        warned_lower_case_ = false;
    }

    void append(char c) {
        if (text_length_ == DNAdata::max_length)
            throw KeldoError(quoted(path_) + ": sequence " + quoted(name_) + " is longer than " +
                             std::to_string(DNAdata::max_length) + " letters");
        if (c >= 'a' && c <= 'z' && !warned_lower_case_) {
            warned_lower_case_ = true;
            std::fprintf(stderr,
                         "keldo: warning: %s: sequence \"%s\" holds lower-case letters; letters are compared as "
                         "written, so they differ from upper-case ones\n",
                         path_, name_);
        }
        text_[text_length_++] = c;
    }

    void finish_sequence() {
        if (text_ != nullptr) text_[text_length_] = '\0';
    }

    DNAdata& store_;
    const char* path_;
    Line line_ = Line::start;
    bool cr_pending_ = false;
    int headers_ = 0;
    char name_[DNAdata::name_width];
    int name_length_ = 0;
    char* text_ = nullptr;
    int text_length_ = 0;
    bool warned_lower_case_ = false;
};

}  // namespace

int DNAdata::SequenceFileOpen(const char* path) {
    InputFile input{open_input_file(path)};
    int headers = FastaReader(*this, path).read(input.file);
    nseq += headers;
    seqsource.resize(nseq, path);
    return headers;
}

int DNAdata::SequenceDirectoryOpen(const char* dir) {
    const char* scanned = dir != nullptr ? dir : ".";
    int total = 0;
    for (const std::string& name : list_fasta_files(scanned)) total += SequenceFileOpen(join_path(scanned, name.c_str()).c_str());
    return total;
}
