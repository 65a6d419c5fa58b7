#pragma once

#include <memory>
#include <string>
#include <vector>

#include "containers/text_rows.h"
#include "platform/limits.h"

// A store of named sequences that grows with them: each text and name takes its own size.
class DNAdata {
public:
    static constexpr int max_sequences = limits::max_sequences;
    static constexpr int max_length = limits::max_sequence_length;  // letters of one sequence
    static constexpr int name_width = limits::name_buffer;          // bytes of a name buffer, terminator included

    int nseq = 0;
    std::vector<int> seqlen;        // lengths of sequences added with AddSequence
    TextRows seq;                   // texts
    TextRows seqname;               // names, at most name_width bytes each, terminator included
    std::vector<std::string> seqsource;  // file each sequence was read from ("" when added directly)

    DNAdata() = default;
    DNAdata(const DNAdata&) = delete;
    DNAdata& operator=(const DNAdata&) = delete;

    // Appends the sequences of one FASTA file; returns the number of its headers.
    int SequenceFileOpen(const char* path);
    // Appends the sequences of every *.fasta file of a directory; returns their number.
    int SequenceDirectoryOpen(const char* dir);
    void AddSequence(const char* text, const char* name);
    int GetNumSeq() const { return nseq; }
    char* GetSeq(int i) const { return seq[i]; }
    void print_sequence(int i) const;

    void Save(const char* path) const;
    void SaveSiteID(const char* path, const int* positions, int first, int last) const;
    void Unalign();
};
