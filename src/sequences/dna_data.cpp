#include "sequences/dna_data.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/error.h"

void DNAdata::AddSequence(const char* text, const char* name) {
    if (nseq >= max_sequences)
        throw KeldoError("sequence \"" + std::string(name) + "\" would be number " + std::to_string(static_cast<long long>(nseq) + 1) +
                         ", more than the " + std::to_string(max_sequences) + " that 32-bit indices number");
    std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(max_length))
        throw KeldoError("sequence \"" + std::string(name) + "\" is longer than " + std::to_string(max_length) + " letters");
    seq.assign(nseq, text, length);
    seqname.assign(nseq, name, strnlen(name, name_width - 1));
    seqlen.resize(nseq + 1);
    seqlen[nseq] = static_cast<int>(length);
    ++nseq;
    seqsource.resize(nseq);
}

void DNAdata::print_sequence(int i) const {
    std::printf("%s\n", seqname[i]);
    std::printf("%s\n", seq[i]);
}

namespace {

// What Unalign writes for each byte: the upper-case base, or 0 to drop the byte. '.' is
// resolved against the first slot before this table is applied.
struct UnalignTable {
    char to[256] = {};
    UnalignTable() {
        set("Aa", 'A');
        set("Cc", 'C');
        set("Gg", 'G');
        set("TtUu", 'T');
    }
    void set(const char* bytes, char base) {
        for (; *bytes != '\0'; ++bytes) to[static_cast<unsigned char>(*bytes)] = base;
    }
    char operator[](char c) const { return to[static_cast<unsigned char>(c)]; }
};

const UnalignTable unalign_table;

void unalign_text(char* text, const char* first, std::size_t first_length) {
    std::size_t kept = 0;
    for (std::size_t k = 0; text[k] != '\0'; ++k) {
        char c = text[k];
        if (c == '.') c = k < first_length ? first[k] : '\0';
        char base = unalign_table[c];
        if (base != '\0') text[kept++] = base;
    }
    text[kept] = '\0';
}

}  // namespace

void DNAdata::Unalign() {
    if (nseq == 0) return;
    // The first slot is rewritten last, so every other slot still sees its aligned form.
    std::size_t first_length = std::strlen(seq[0]);
    for (int i = 1; i < nseq; ++i) unalign_text(seq[i], seq[0], first_length);
    unalign_text(seq[0], "", 0);
}
