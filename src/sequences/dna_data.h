#pragma once

#include <memory>
#include <string>
#include <vector>

#include "containers/matrix.h"
#include "platform/limits.h"

// A store of at most `max_sequences` named sequences in buffers allocated once.
class DNAdata {
public:
    static constexpr int max_sequences = limits::max_sequences;
    static constexpr int max_length = limits::max_sequence_length;  // letters of one sequence
    static constexpr int name_width = limits::name_buffer;          // bytes of a name buffer, terminator included
    static constexpr int text_width = limits::sequence_buffer;

    int nseq = 0;
    std::unique_ptr<int[]> seqlen;  // lengths of sequences added with AddSequence
    // Slots allocated once and left uninitialised: pages of slots never filled cost no memory.
    Matrix<char> seq;               // texts, text_width bytes each
    Matrix<char> seqname;           // names, name_width bytes each
    std::vector<std::string> seqsource;  // file each sequence was read from ("" when added directly)

    DNAdata();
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
