#pragma once

#include <array>
#include <cstddef>
#include <string>

// How the FASTA reader sees single bytes and the first bytes of a file.

namespace fasta_bytes_detail {
// Each byte's upper-case letter, 0 for every byte that is not a letter.
constexpr std::array<char, 256> letter_table() {
    std::array<char, 256> table{};
    for (char c = 'A'; c <= 'Z'; ++c) {
        table[static_cast<unsigned char>(c)] = c;
        table[static_cast<unsigned char>(c - 'A' + 'a')] = c;
    }
    return table;
}
inline constexpr std::array<char, 256> letters = letter_table();
}  // namespace fasta_bytes_detail

// The letter a sequence byte stands for, folded to upper case (FASTA tools read lower case as
// soft masking, not as other bases); 0 when the byte is no letter.
inline char upper_case_letter(char c) { return fasta_bytes_detail::letters[static_cast<unsigned char>(c)]; }

// A byte no text file holds: control bytes but tab, line ends, form feed and escape.
bool is_control_byte(unsigned char byte);

// One byte as an error message shows it: printable ASCII as itself, any other as \xNN.
std::string shown_byte(unsigned char byte);

// The name of a compression format other than gzip whose magic bytes start the file (xz,
// bzip2, zstd, zip, ...), or null.
const char* foreign_compression(const char* bytes, std::size_t count);

// Whether the first bytes of a file hold control bytes that no text holds.
bool looks_binary(const char* bytes, std::size_t count);

// Where the text starts: after the UTF-8 byte order mark some editors write, when present.
std::size_t skip_byte_order_mark(const char* bytes, std::size_t count);
