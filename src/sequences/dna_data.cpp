#include "sequences/dna_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace keldo {

void DNAdata::check_room(const char* name, std::size_t length) const {
    if (nseq >= max_sequences)
        throw KeldoError("sequence \"" + std::string(name) + "\" would be number " + std::to_string(static_cast<long long>(nseq) + 1) +
                         ", more than the " + std::to_string(max_sequences) + " that 32-bit indices number");
    if (length > static_cast<std::size_t>(max_length))
        throw KeldoError("sequence \"" + std::string(name) + "\" is longer than " + std::to_string(max_length) + " letters");
}

void DNAdata::AddSequence(const char* text, const char* name) {
    const std::size_t length = std::strlen(text);
    check_room(name, length);
    seq.assign(nseq, text, length);
    seqname.assign(nseq, name, strnlen(name, name_width - 1));
    record_letters(nseq, text, length);
    ++nseq;
    seqsource.resize(nseq);
}

void DNAdata::AddEditedSequences(const std::string& path, const std::vector<std::string>& headers,
                                 std::shared_ptr<const EditedTexts> texts) {
    const int first = nseq;
    for (int k = 0; k < static_cast<int>(headers.size()); ++k) {
        const char* header = headers[k].c_str();
        if (keep_texts) {
            AddSequence(texts->text(k).c_str(), header);
            continue;
        }
        const std::size_t length = texts->length(k);
        check_room(header, length);
        seqname.assign(nseq, header, strnlen(header, name_width - 1));
        record_counts(nseq, length, texts->unknown(k));
        ++nseq;
    }
    seqsource.resize(nseq);
    std::fill(seqsource.begin() + first, seqsource.end(), path);
    sourcefiles.push_back({path, FileStamp{}, first, nseq - first, keep_texts, keep_texts ? nullptr : std::move(texts)});
}

const char* DNAdata::GetSeq(int i) const {
    if (static_cast<std::size_t>(i) < seq.size() && seq[i] != nullptr) return seq[i];
    for (const HeldText& held : held_)
        if (held.index == i) return held.text.c_str();
    return nullptr;
}

void DNAdata::record_letters(int index, const char* letters, std::size_t length) {
    record_counts(index, length, static_cast<std::size_t>(std::count(letters, letters + length, 'N')));
}

void DNAdata::record_counts(int index, std::size_t length, std::size_t unknown) {
    const auto at = static_cast<std::size_t>(index);
    if (at >= seqlen.size()) {
        seqlen.resize(at + 1, 0);
        sequnknown.resize(at + 1, 0);
    }
    seqlen[at] = static_cast<int>(length);
    sequnknown[at] = static_cast<int>(unknown);
}

void DNAdata::hold_text(int index, const char* letters, std::size_t length) {
    HeldText& held = held_[older_held_];
    held.index = index;
    held.text.assign(letters, length);
    older_held_ = 1 - older_held_;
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
    for (int i = 0; i < nseq; ++i) record_letters(i, seq[i], std::strlen(seq[i]));
}

}  // namespace keldo
