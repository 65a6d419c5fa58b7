#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace keldo {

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

// Eight bytes at once: when all eight are letters, writes them folded to upper case to `out`
// and returns true; otherwise writes nothing and returns false. Bit 5 folds the case and bit 7
// marks a byte beyond ASCII; with both cleared, each byte is at most 0x5F, so adding to all
// eight at once carries into no neighbour, and one addition per bound tests every byte.
inline bool upper_case_letters8(const char* bytes, char* out) {
    constexpr std::uint64_t ones = 0x0101010101010101u, high_bits = 0x8080808080808080u;
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    const std::uint64_t folded = word & (0x5F * ones);
    const std::uint64_t at_least_a = folded + (0x80 - 'A') * ones;   // high bit set when >= 'A'
    const std::uint64_t beyond_z = folded + (0x80 - 'Z' - 1) * ones;  // high bit set when > 'Z'
    if ((at_least_a & ~beyond_z & ~word & high_bits) != high_bits) return false;
    std::memcpy(out, &folded, 8);
    return true;
}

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

}  // namespace keldo
