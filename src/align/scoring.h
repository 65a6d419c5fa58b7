#pragma once

// Program-wide scoring values of the aligners and sizes of the seed finder.
inline constexpr int match = 5;              // column of two equal letters
inline constexpr int mismatch = 0;           // column of two different letters
inline constexpr int gaps = -6;              // first column of a gap run
inline constexpr int gapc = -1;              // every further column of a gap run
inline constexpr int tablelength = 65536;    // buckets of the seed table, 4^8
inline constexpr int coefficient = 16384;    // weight of a word's first letter, 4^7
inline constexpr int threshold = 20;         // shortest seed fragment kept
