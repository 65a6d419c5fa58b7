#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace keldo {

class DNAdata;
class FastaReader;
class InputFile;
struct SourceFile;

// The texts of a store's sequences [0, end) in index order, a batch at a time. Texts the store
// kept are handed out from it; the others are read again from their FASTA files, a piece at a
// time, or made from their edits of the reference (the samples of variant files), so that only
// the batch being handed out (and the rest of one piece of a file) is in memory. A file must still hold what the store read from it: one that changed since (its size
// or time of change, or a record's header or length) is refused with a KeldoError naming it.
class SequenceStream {
public:
    SequenceStream(const DNAdata& store, int end);
    ~SequenceStream();
    SequenceStream(const SequenceStream&) = delete;
    SequenceStream& operator=(const SequenceStream&) = delete;

    // The texts of the next `count` indices (fewer at the end, none after it); valid until the
    // next call.
    std::vector<const char*> next(int count);
    // The index of the next text to be handed out.
    int position() const { return next_; }
    bool done() const { return next_ >= end_; }

private:
    class Sink;
    struct ReadText {
        int index;
        std::string text;
    };

    // The text of `index`, which the store did not keep.
    std::string text_again(int index);
    // The text of `index`, read again from its file, which is open.
    std::string read_again(int index);
    const SourceFile& source_of(int index);
    void open_file();
    [[noreturn]] void fail_changed(const std::string& what) const;

    const DNAdata& store_;
    const int end_;
    int next_ = 0;
    std::size_t file_ = 0;  // in the store's source files: the one being read again
    std::unique_ptr<InputFile> input_;
    std::unique_ptr<Sink> sink_;
    std::unique_ptr<FastaReader> reader_;
    std::deque<ReadText> read_;       // read from the file, not yet handed out, in index order
    std::vector<std::string> batch_;  // the texts handed out last that were read again
};

}  // namespace keldo
