#pragma once

namespace keldo {

// Scoring values shared by every aligner.
namespace scoring {
inline constexpr int match = 5;     // column of two equal letters
inline constexpr int mismatch = 0;  // column of two different letters
inline constexpr int gaps = -6;     // first column of a gap run
inline constexpr int gapc = -1;     // every further column of a gap run

inline constexpr int pair_score(char x, char y) { return x == y ? match : mismatch; }
}  // namespace scoring

// Sizes of the seed finder.
namespace seeds {
inline constexpr int word_length = 8;         // letters of an exact seed word
inline constexpr int table_length = 65536;    // distinct word codes, 4^word_length
inline constexpr int coefficient = 16384;     // weight of a word's first letter, 4^(word_length - 1)
inline constexpr int threshold = 20;          // shortest seed fragment kept
}  // namespace seeds

}  // namespace keldo
