#pragma once

#include <string>
#include <string_view>

namespace keldo {

// Text of file names, headers and sequence bytes made safe for a one-line message: control
// bytes (below 0x20, and 0x7f) are written as \xNN, so that a newline or a terminal escape in
// a name can neither split an error line nor reach the terminal. Bytes above 0x7f (UTF-8
// names) are kept as written.
std::string escaped(std::string_view text);

// One byte as it appears in a message: the letter itself when printable, \xNN otherwise.
std::string escaped_byte(unsigned char byte);

// The text escaped and between double quotes, as every message names files and sequences.
std::string quoted(std::string_view text);

}  // namespace keldo
