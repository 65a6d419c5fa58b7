#pragma once

#include <string>
#include <vector>

// A store of at most `max_sequences` named sequences in buffers allocated once.
class DNAdata {
public:
    static constexpr int max_sequences = 2000;
    static constexpr int max_length = 65529;      // letters of one sequence
    static constexpr int name_width = 256;        // bytes of a name buffer, terminator included
    static constexpr int text_width = max_length + 1;

    int nseq = 0;
    int* seqlen;      // lengths of sequences added with AddSequence
    char** seq;       // texts, text_width bytes each
    char** seqname;   // names, name_width bytes each
    std::vector<std::string> seqsource;  // file each sequence was read from ("" when added directly)

    DNAdata();
    ~DNAdata();
    DNAdata(const DNAdata&) = delete;
    DNAdata& operator=(const DNAdata&) = delete;

    static char** sequence(int width, int count);
    static void free_sequence(char** table);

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
