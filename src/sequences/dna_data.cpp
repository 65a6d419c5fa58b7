#include "sequences/dna_data.h"

// Placeholder bodies until the sequence store lands.
DNAdata::DNAdata()
    : seqlen(new int[max_sequences]), seq(sequence(text_width, max_sequences)), seqname(sequence(name_width, max_sequences)) {}
DNAdata::~DNAdata() {
    free_sequence(seqname);
    free_sequence(seq);
    delete[] seqlen;
}
char** DNAdata::sequence(int width, int count) {
    char* block = new char[static_cast<long>(width) * count];
    char** rows = new char*[count];
    for (int i = 0; i < count; ++i) rows[i] = block + static_cast<long>(i) * width;
    return rows;
}
void DNAdata::free_sequence(char** table) {
    if (table == nullptr) return;
    delete[] table[0];
    delete[] table;
}
int DNAdata::SequenceFileOpen(const char*) { return 0; }
int DNAdata::SequenceDirectoryOpen(const char*) { return 0; }
void DNAdata::AddSequence(const char*, const char*) {}
void DNAdata::print_sequence(int) const {}
void DNAdata::Save(const char*) const {}
void DNAdata::SaveSiteID(const char*, const int*, int, int) const {}
void DNAdata::Unalign() {}
