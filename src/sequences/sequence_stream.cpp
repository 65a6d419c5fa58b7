#include "sequences/sequence_stream.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "platform/error.h"
#include "platform/input_file.h"
#include "platform/text.h"
#include "sequences/dna_data.h"
#include "sequences/fasta_reader.h"

namespace keldo {

// Takes the records of a file read again, checking each against what the store read.
class SequenceStream::Sink final : public FastaRecordSink {
public:
    explicit Sink(SequenceStream& stream) : stream_(stream) {}

    void take_header(int index, const char* header, std::size_t length) override {
        const DNAdata& store = stream_.store_;
        const SourceFile& file = store.sourcefiles[stream_.file_];
        if (index >= file.first + file.count)
            stream_.fail_changed("it holds more than its " + std::to_string(file.count) + " sequences");
        if (std::string_view(header, length) != store.seqname[index])
            stream_.fail_changed("sequence " + std::to_string(index) + " is now " + quoted(std::string(header, length)) +
                                 ", not " + quoted(store.seqname[index]));
    }

    void take_letters(int index, const char* letters, std::size_t length) override {
        const int was = stream_.store_.seqlen[index];
        if (length != static_cast<std::size_t>(was))
            stream_.fail_changed("sequence " + std::to_string(index) + " " + quoted(stream_.store_.seqname[index]) +
                                 " now holds " + std::to_string(length) + " letters, not " + std::to_string(was));
        stream_.read_.push_back({index, std::string(letters, length)});
    }

private:
    SequenceStream& stream_;
};

SequenceStream::SequenceStream(const DNAdata& store, int end) : store_(store), end_(end) {}

SequenceStream::~SequenceStream() = default;

std::vector<const char*> SequenceStream::next(int count) {
    const int last = next_ + std::min(count, end_ - next_);
    batch_.clear();
    batch_.reserve(static_cast<std::size_t>(std::max(0, last - next_)));  // no text moves once handed out
    std::vector<const char*> texts;
    for (; next_ < last; ++next_) {
        if (const char* kept = store_.GetSeq(next_)) {
            texts.push_back(kept);
            continue;
        }
        batch_.push_back(text_again(next_));
        texts.push_back(batch_.back().c_str());
    }
    if (done()) {
        reader_.reset();
        input_.reset();
    }
    return texts;
}

std::string SequenceStream::text_again(int index) {
    const SourceFile& source = source_of(index);
    if (source.edited) return source.edited->text(index - source.first);
    if (!reader_) open_file();
    return read_again(index);
}

std::string SequenceStream::read_again(int index) {
    for (bool more = true;; more = reader_->read_piece()) {
        while (!read_.empty() && read_.front().index < index) read_.pop_front();  // handed out from the store
        if (!read_.empty()) {
            std::string text = std::move(read_.front().text);
            read_.pop_front();
            return text;
        }
        if (!more) fail_changed("it holds fewer than its " + std::to_string(store_.sourcefiles[file_].count) + " sequences");
    }
}

// The source file that holds `index`; files are visited in order, and one read again is closed
// once its records are passed.
const SourceFile& SequenceStream::source_of(int index) {
    const std::vector<SourceFile>& files = store_.sourcefiles;
    while (file_ < files.size() && index >= files[file_].first + files[file_].count) {
        ++file_;
        reader_.reset();
        input_.reset();
        read_.clear();
    }
    if (file_ >= files.size() || index < files[file_].first || files[file_].texts_kept)
        throw std::logic_error("sequence " + std::to_string(index) + " has no text kept and no file to read it from");
    return files[file_];
}

void SequenceStream::open_file() {
    const std::vector<SourceFile>& files = store_.sourcefiles;
    input_ = std::make_unique<InputFile>(files[file_].path.c_str());
    if (!(input_->stamp() == files[file_].stamp)) fail_changed("its size or time of change is not what it was");
    sink_ = std::make_unique<Sink>(*this);
    reader_ = std::make_unique<FastaReader>(*sink_, *input_, files[file_].first, false);
}

void SequenceStream::fail_changed(const std::string& what) const {
    throw KeldoError(quoted(store_.sourcefiles[file_].path) + " changed while keldo was using it: " + what +
                     "; leave the input files as they are until the run ends, and run keldo again");
}

}  // namespace keldo
