#pragma once

#include <cstdint>

namespace keldo {

// States of one alignment cell for parsimony: A, C, G, T and a gap inside a genome are five
// states, one bit each. Everything else (N, ambiguity codes, leading and trailing gaps of a
// partial genome) is missing data: all five bits, so it matches any state and never costs.
namespace parsimony {

using StateSet = std::uint8_t;

inline constexpr StateSet gap_state = 16;
inline constexpr StateSet missing = 31;

// Lower-case letters count as their upper-case state (soft-masked bases).
inline StateSet state_of(char letter) {
    switch (letter) {
        case 'A': case 'a': return 1;
        case 'C': case 'c': return 2;
        case 'G': case 'g': return 4;
        case 'T': case 't': return 8;
        case '-': return gap_state;
        default: return missing;
    }
}

// The lowest state of a non-empty set: the deterministic choice among tied states.
inline StateSet lowest_state(StateSet set) { return static_cast<StateSet>(set & -set); }

inline char letter_of(StateSet single) {
    switch (single) {
        case 1: return 'A';
        case 2: return 'C';
        case 4: return 'G';
        case 8: return 'T';
        default: return '-';
    }
}

}  // namespace parsimony

}  // namespace keldo
