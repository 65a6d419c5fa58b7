#pragma once

// Turns arbitrary bytes into a few short sequences (one per line; the last two are the
// reference and the root), runs them through the whole pipeline (align, place, re-root,
// write the four files), checks that every aligned sequence is its input with gaps added,
// then exports the written tree file as keldo-tree does: the four files must come out the
// same byte for byte. Shared by the fuzz target and the test that replays its corpus.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "align/lagan_alignment.h"
#include "driver/keldo_tree.h"
#include "driver/pipeline.h"
#include "formats/output_names.h"
#include "platform/error.h"
#include "scratch_folder.h"
#include "sequences/dna_data.h"
#include "tree/familytree.h"
#include "treeio/export.h"

namespace keldo {

namespace pipeline_check {

// Small enough for hundreds of runs a second, long enough for seeds, anchors and
// stretches between them.
constexpr size_t max_sequences = 6;
constexpr size_t max_letters = 300;

// Upper-case letters mean themselves (N and every IUPAC code among them); every other byte
// becomes one of A, C, G, T, so that random bytes still share words that seed an alignment.
inline char letter_of(uint8_t byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte) : "ACGT"[byte & 3]; }

// One sequence per line; empty lines are skipped.
inline std::vector<std::string> sequences_of(const uint8_t* data, size_t size) {
    std::vector<std::string> sequences(1);
    for (size_t k = 0; k < size && sequences.size() <= max_sequences; ++k) {
        if (data[k] == '\n') {
            if (!sequences.back().empty()) sequences.emplace_back();
        } else if (sequences.back().size() < max_letters) {
            sequences.back() += letter_of(data[k]);
        }
    }
    if (sequences.back().empty() || sequences.size() > max_sequences) sequences.pop_back();
    return sequences;
}

inline std::string without_gaps(const char* aligned) {
    std::string letters;
    for (const char* c = aligned; *c != '\0'; ++c)
        if (*c != '-') letters += *c;
    return letters;
}

// Empty when the run and its round trip hold, otherwise what went wrong.
inline std::string check(const uint8_t* data, size_t size) {
    const std::vector<std::string> texts = sequences_of(data, size);
    if (texts.size() < 2) return "";
    std::vector<std::string> names;
    std::vector<InputSequence> sequences;
    for (size_t i = 0; i < texts.size(); ++i) names.push_back(">s" + std::to_string(i));
    for (size_t i = 0; i < texts.size(); ++i) sequences.push_back({texts[i].c_str(), names[i].c_str()});

    const std::string& scratch = fuzz_files::scratch_folder();
    const std::string first = scratch + "/run", second = scratch + "/export";
    auto tree = std::make_unique<familytree>();
    // One aligner for all inputs, lent to each tree: its matrices are large, and allocating
    // them anew for every input would cost more than the run itself. Kept for the whole
    // process (a holder of static duration would be destroyed after the fuzzer's exit).
    static std::unique_ptr<LaganAlignment>& aligner = *new std::unique_ptr<LaganAlignment>(new LaganAlignment());
    tree->aligner = std::move(aligner);
    try {
        build_tree(*tree, sequences);
    } catch (...) {
        aligner = std::move(tree->aligner);
        throw;
    }
    aligner = std::move(tree->aligner);
    DNAdata aligned;
    SaveAlignedSeq(*tree, &aligned);
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        if (without_gaps(aligned.GetSeq(i)) != texts[i]) return "aligned sequence " + std::to_string(i) + " is not its input";
    write_run_files(run_file_writers(*tree), first);
    try {
        export_tree_files(first + "/" + tree_file_name, second);
    } catch (const KeldoError& error) {
        return std::string("the written tree file is refused: ") + error.what();
    }
    const char* names_of_files[] = {tree_file_name, dendrogram_file_name, loci_file_name, alignment_file_name};
    return fuzz_files::first_difference(first, second, names_of_files);
}

}  // namespace pipeline_check

}  // namespace keldo
