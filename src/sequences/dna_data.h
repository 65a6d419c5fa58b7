#pragma once

#include <memory>
#include <string>
#include <vector>

#include "containers/text_rows.h"
#include "platform/input_file.h"
#include "platform/limits.h"
#include "sequences/edited_texts.h"

namespace keldo {

// A file as the store read it: its path and state then, the indices of its records, and
// whether their texts were kept. Texts not kept are read again from a FASTA file, or made
// from their edits of a reference for the samples of a variant file.
struct SourceFile {
    std::string path;
    FileStamp stamp;
    int first = 0;  // index of its first record
    int count = 0;  // its records
    bool texts_kept = true;
    std::shared_ptr<const EditedTexts> edited;  // the texts of a variant file's samples; else null
};

// A store of named sequences that grows with them: each text and name takes its own size.
// Where the texts need not all be in memory at once, a store can keep only the names and the
// counts of the sequences it reads from FASTA files that can be read again (keep_texts off):
// their texts are then read again when they are needed (SequenceStream). The samples of a
// variant file are then held as their edits of the reference, and their texts made from them.
class DNAdata {
public:
    static constexpr int max_sequences = limits::max_sequences;
    static constexpr int max_length = limits::max_sequence_length;  // letters of one sequence
    static constexpr int name_width = limits::name_buffer;          // bytes of a name buffer, terminator included

    int nseq = 0;
    std::vector<int> seqlen;        // letters of each sequence
    std::vector<int> sequnknown;    // letters N of each sequence
    TextRows seq;                   // texts; a text not kept is null (see GetSeq)
    TextRows seqname;               // names, at most name_width bytes each, terminator included
    std::vector<std::string> seqsource;  // file each sequence was read from ("" when added directly)
    std::vector<SourceFile> sourcefiles;  // the files read, in reading order
    // Whether the texts of sequences read from regular FASTA files and variant files are kept.
    // When off, of the FASTA texts only the last two read are held (for the reference and the
    // root, the last two sequences of a run); files that cannot be read again (a pipe) keep
    // their texts anyway. Variant samples are then held as their edits.
    bool keep_texts = true;

    DNAdata() = default;
    DNAdata(const DNAdata&) = delete;
    DNAdata& operator=(const DNAdata&) = delete;

    // Appends the sequences of one FASTA file; returns the number of its headers.
    int SequenceFileOpen(const char* path);
    // Appends the sequences of every *.fasta file of a directory; returns their number.
    int SequenceDirectoryOpen(const char* dir);
    void AddSequence(const char* text, const char* name);
    // Appends the samples of the variant file `path`: their names (as FASTA headers) and their
    // texts as edits of a reference. With keep_texts the texts are made and kept; else only the
    // edits are, and SequenceStream makes the texts from them.
    void AddEditedSequences(const std::string& path, const std::vector<std::string>& headers,
                            std::shared_ptr<const EditedTexts> texts);
    int GetNumSeq() const { return nseq; }
    // The text of sequence i, or null when it was not kept and is not one of the two held.
    const char* GetSeq(int i) const;
    // Records the length and the count of N of sequence `index` from its letters.
    void record_letters(int index, const char* letters, std::size_t length);
    void record_counts(int index, std::size_t length, std::size_t unknown);
    // Holds the text of sequence `index` in place of the older of the two held.
    void hold_text(int index, const char* letters, std::size_t length);
    void print_sequence(int i) const;

    void Save(const char* path) const;
    void SaveSiteID(const char* path, const int* positions, int first, int last) const;
    void Unalign();

private:
    // Throws KeldoError when sequence `name` of `length` letters cannot be the next one.
    void check_room(const char* name, std::size_t length) const;

    struct HeldText {
        int index = -1;
        std::string text;
    };
    HeldText held_[2];
    int older_held_ = 0;
};

}  // namespace keldo
