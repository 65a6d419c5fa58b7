#pragma once

// Turns arbitrary bytes into two DNA-like sequences, aligns them with the anchored aligner
// and checks the edit script: it must cover both sequences exactly, every run must be at
// least one column long, POI columns must pair different bytes and BLK columns bytes that
// the seed finder takes as the same letter (equal bytes, or bytes of one seed value such as
// 'N' and 'A' in the first word of an anchor, which is matched by code alone).
// Shared by the fuzz target and the test that replays its corpus.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "align/fragment_chain.h"
#include "align/lagan_alignment.h"
#include "../tests/support/edit_script.h"

namespace keldo {

namespace aligner_check {

// Longest sequence taken from an input while fuzzing: short enough that the alignment itself
// is a small part of an input's time under the sanitizers. Stretches beyond the full-matrix size of the global
// aligner (3,000 letters) take long_letters, which the corpus replay test uses.
constexpr size_t max_letters = 150;
constexpr size_t long_letters = 5000;

// Letters that mean themselves; every other byte becomes one of A, C, G, T, so that
// random bytes still share the words that seed an alignment.
inline char letter_of(uint8_t byte) {
    if (byte != 0 && std::strchr("ACGTNacgtn", byte) != nullptr) return static_cast<char>(byte);
    return "ACGT"[byte & 3];
}

// The first sequence is the bytes before the first zero byte, the second those after it.
inline void split(const uint8_t* data, size_t size, std::string& a, std::string& b, size_t limit = max_letters) {
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t lengthA = zero != nullptr ? static_cast<size_t>(zero - data) : size;
    const size_t startB = zero != nullptr ? lengthA + 1 : size;
    a.clear();
    b.clear();
    for (size_t k = 0; k < lengthA && a.size() < limit; ++k) a += letter_of(data[k]);
    for (size_t k = startB; k < size && b.size() < limit; ++k) b += letter_of(data[k]);
}

// Empty when the script of the two sequences made from `data` (each cut to `limit` letters) is
// sound, otherwise what is wrong with it.
inline std::string check(LaganAlignment& aligner, const uint8_t* data, size_t size, size_t limit = max_letters) {
    std::string a, b;
    split(data, size, a, b, limit);
    FragmentChain chain;
    aligner.LaganAlign(a.c_str(), b.c_str(), static_cast<int>(a.size()), static_cast<int>(b.size()), &chain);
    return edit_script::ScriptFault(a, b, edit_script::RunsOf(chain), edit_script::BlockRule::same_seed_value);
}

}  // namespace aligner_check

}  // namespace keldo
