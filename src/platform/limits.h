#pragma once

// The fixed capacities of a run, in one place. Buffers sized from them are allocated once
// and never grown, so every reader and writer checks its input against these values.
namespace limits {

inline constexpr int max_sequences = 2000;        // sequences of one run, reference and root included
inline constexpr int max_sequence_length = 65529;  // letters of one sequence, columns of the frame
inline constexpr int max_text_piece = 255;          // characters of a header kept, of a tree-file piece

// A text buffer holding the longest sequence (or frame) and its terminating zero byte.
inline constexpr int sequence_buffer = max_sequence_length + 1;
// A name buffer holding the longest header kept and its terminating zero byte.
inline constexpr int name_buffer = max_text_piece + 1;

}  // namespace limits
