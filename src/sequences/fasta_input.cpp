#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/input_file.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "sequences/dna_data.h"
#include "sequences/fasta_reader.h"

namespace keldo {

namespace {

// Puts the records of a FASTA file into the store: every header, length and count of N, and
// every text when they are kept; else only the texts of the last two records read, which may
// be the reference and the root.
class StoreSink final : public FastaRecordSink {
public:
    StoreSink(DNAdata& store, bool keep) : store_(store), keep_(keep) {}

    void take_header(int index, const char* header, std::size_t length) override { store_.seqname.assign(index, header, length); }

    void take_letters(int index, const char* letters, std::size_t length) override {
        store_.record_letters(index, letters, length);
        if (keep_)
            store_.seq.assign(index, letters, length);
        else
            store_.hold_text(index, letters, length);
    }

private:
    DNAdata& store_;
    bool keep_;
};

void report_directory(const char* dir, const FastaListing& listing, int sequences) {
    std::string skipped;
    if (!listing.skipped.empty())
        skipped = std::to_string(listing.skipped.size()) + " FASTA-looking file" + (listing.skipped.size() == 1 ? "" : "s") +
                  " skipped (such as " + quoted(listing.skipped.front()) + "): only names ending in .fasta or .fasta.gz are read";
    if (sequences == 0)
        throw KeldoError("directory " + quoted(dir) + " yields no sequence: " +
                         (listing.read.empty() ? "no file named *.fasta or *.fasta.gz"
                                               : std::to_string(listing.read.size()) + " file" +
                                                     (listing.read.size() == 1 ? "" : "s") + " read, none with a header line") +
                         (skipped.empty() ? "" : "; " + skipped));
    if (!skipped.empty()) warn("directory " + quoted(dir) + ": " + skipped);
}

}  // namespace

int DNAdata::SequenceFileOpen(const char* path) {
    InputFile input(path);
    // Texts are kept unless the file can be read again unchanged.
    const bool keep = keep_texts || !input.stamp().regular;
    StoreSink sink(*this, keep);
    const int headers = FastaReader(sink, input, nseq).read();
    sourcefiles.push_back({path, input.stamp(), nseq, headers, keep, nullptr});
    nseq += headers;
    seqsource.resize(nseq, path);
    return headers;
}

int DNAdata::SequenceDirectoryOpen(const char* dir) {
    const char* scanned = dir != nullptr ? dir : ".";
    const FastaListing listing = list_fasta_files(scanned);
    int total = 0;
    for (const std::string& name : listing.read) total += SequenceFileOpen(join_path(scanned, name.c_str()).c_str());
    report_directory(scanned, listing, total);
    return total;
}

}  // namespace keldo
