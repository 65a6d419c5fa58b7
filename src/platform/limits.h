#pragma once

#include <limits>

namespace keldo {

// The bounds of a run, in one place. Stores, the frame and the tree grow with the data; these
// are only the bounds the 32-bit ids of the formats set (sequence indices, lengths, columns and
// site ids are `int`), and the length of a name kept.
namespace limits {

inline constexpr int max_sequences = std::numeric_limits<int>::max();            // sequences of one run
inline constexpr int max_sequence_length = std::numeric_limits<int>::max() - 1;  // letters of one sequence, columns of the frame
inline constexpr int max_text_piece = 255;          // characters of a header kept, of a tree-file piece

// A name buffer holding the longest header kept and its terminating zero byte.
inline constexpr int name_buffer = max_text_piece + 1;

}  // namespace limits

}  // namespace keldo
