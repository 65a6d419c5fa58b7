#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "align/fragment_chain.h"
#include "align/lagan_alignment.h"
#include "platform/error.h"
#include "tree/alignment_lookahead.h"
#include "tree/familytree.h"

namespace keldo {

namespace {

// Letters of the combined root and of the new sequence that an edit script covers, and the
// columns it opens. Counted in 64 bits so that no chain can wrap the sums.
struct ScriptTotals {
    std::int64_t root_letters = 0;
    std::int64_t new_letters = 0;
    std::int64_t opened = 0;
};

// One cheap pass over the script before anything is written: a run of unknown kind or of
// negative length is a fault of the aligner, not of the user's data.
ScriptTotals total_script(const FragmentChain* chain) {
    ScriptTotals totals;
    for (const FragmentNode* run = chain->head; run != nullptr; run = run->next) {
        if (run->type < POI || run->type > BLK || run->length < 0)
            throw std::logic_error("edit script holds a run of kind " + std::to_string(run->type) +
                                   " and length " + std::to_string(run->length));
        if (run->type != INS) totals.root_letters += run->length;
        if (run->type != DEL) totals.new_letters += run->length;
        if (run->type == INS) totals.opened += run->length;
    }
    return totals;
}

}  // namespace

void familytree::InitializeCombRoot(const char* seq) {
    std::size_t length = std::strlen(seq);
    reserve_columns(length);
    ncol = static_cast<int>(length);
    std::memcpy(frame.comb_root.get(), seq, length + 1);
    std::memcpy(frame.root_seq.get(), seq, length + 1);
    for (int c = 0; c < ncol; ++c) frame.loci_id[c] = frame.pos_id[c] = c;
}

void familytree::InputNewSequence(const char* seq, AlignmentLookahead* lookahead) {
    if (lookahead != nullptr) {
        lookahead->merge_next(*this, seq);
        return;
    }
    if (!aligner) aligner = std::make_unique<LaganAlignment>();
    FragmentChain chain;
    AlignToCombRoot(*aligner, frame.comb_root.get(), ncol, seq, &chain);
    last_anchored_letters = aligner->anchoredLetters;
    reconstruct_seq(seq, &chain);
}

void familytree::AlignToCombRoot(LaganAlignment& aligner, const char* root, int ncol, const char* seq, FragmentChain* chain) {
    std::size_t length = std::strlen(seq);
    // Every letter of the sequence takes a column of its own, so a longer one cannot fit.
    if (length > static_cast<std::size_t>(max_columns))
        throw KeldoError("the sequence is longer than the " + std::to_string(max_columns) + " columns that 32-bit site ids number");
    aligner.LaganAlign(root, seq, ncol, static_cast<int>(length), chain);
}

// Builds the grown frame in the spare buffers and `new_seq`, then swaps the spare buffers in;
// a script that opens no column leaves the frame as it is and writes `new_seq` alone.
// The script is checked first, so a faulty or oversized script leaves the frame untouched.
void familytree::reconstruct_seq(const char* seq, const FragmentChain* chain) {
    ScriptTotals totals = total_script(chain);
    std::int64_t seq_length = static_cast<std::int64_t>(std::strlen(seq));
    if (totals.root_letters != ncol || totals.new_letters != seq_length)
        throw std::logic_error("edit script covers " + std::to_string(totals.root_letters) + " of " +
                               std::to_string(ncol) + " frame columns and " + std::to_string(totals.new_letters) +
                               " of " + std::to_string(seq_length) + " letters");
    if (totals.opened == 0) {
        // The frame stays as it is: only the new sequence's row is written.
        write_new_row(seq, chain);
        return;
    }
    reserve_columns(static_cast<std::size_t>(ncol + totals.opened));
    write_new_row(seq, chain);

    char* const merged_root = frame.spare_comb_root.get();
    char* const merged_root_seq = frame.spare_root_seq.get();
    int* const merged_ids = frame.spare_loci_id.get();
    int out = 0, a = 0, b = 0, opened = 0;
    for (const FragmentNode* run = chain->head; run != nullptr; run = run->next) {
        int length = run->length;
        switch (run->type) {
        case INS:
            std::memcpy(merged_root + out, seq + a, length);
            AddBlank(merged_root_seq, out, length);
            AddBlankNum(merged_ids, out, ncol + opened, length);
            a += length;
            opened += length;
            break;
        case DEL:
            std::memcpy(merged_root + out, frame.comb_root.get() + b, length);
            std::memcpy(merged_root_seq + out, frame.root_seq.get() + b, length);
            numcpy(merged_ids, frame.loci_id.get(), out, b, length);
            b += length;
            break;
        default:  // POI and BLK: a letter on both sides
            std::memcpy(merged_root + out, frame.comb_root.get() + b, length);
            std::memcpy(merged_root_seq + out, frame.root_seq.get() + b, length);
            numcpy(merged_ids, frame.loci_id.get(), out, b, length);
            a += length;
            b += length;
            break;
        }
        out += length;
    }
    merged_root[out] = '\0';
    merged_root_seq[out] = '\0';
    for (int c = 0; c < out; ++c) frame.pos_id[merged_ids[c]] = c;
    ncol = out;
    frame.swap_spare_frame();
}

// The new sequence in the merged frame's columns: its letters where the script pairs them
// with a column or opens one for them, a gap where it deletes one.
void familytree::write_new_row(const char* seq, const FragmentChain* chain) {
    char* const row = frame.new_seq.get();
    int out = 0, a = 0;
    for (const FragmentNode* run = chain->head; run != nullptr; run = run->next) {
        if (run->type == DEL) {
            std::memset(row + out, '-', static_cast<std::size_t>(run->length));
        } else {
            std::memcpy(row + out, seq + a, static_cast<std::size_t>(run->length));
            a += run->length;
        }
        out += run->length;
    }
    row[out] = '\0';
}

void familytree::AddBlank(char* buffer, int start, int length) {
    std::memset(buffer + start, '-', length);
    buffer[start + length] = '\0';
}

void familytree::AddBlankNum(int* array, int start, int first, int length) {
    for (int i = 0; i < length; ++i) array[start + i] = first + i;
}

void familytree::numcpy(int* target, const int* source, int target_index, int source_index, int length) {
    std::memcpy(target + target_index, source + source_index, sizeof(int) * static_cast<std::size_t>(length));
}

}  // namespace keldo
