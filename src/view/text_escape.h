#pragma once

#include <string>
#include <string_view>

namespace keldo {

// Escaping of names and labels for the two picture formats. Input is taken as UTF-8; a byte
// that does not start a valid UTF-8 sequence stands for the Latin-1 character of that value,
// so that a name in another 8-bit encoding still shows readably and nothing is dropped.

// A JSON string literal, quotes included, in pure ASCII: non-ASCII characters as \uXXXX
// (pairs above U+FFFF), and '<', '>', '&' escaped too so that the text can sit inside an
// HTML <script> element ("</script>" and "<!--" cannot appear).
std::string json_string(std::string_view text);

// Text for XML character data or an attribute value, in pure ASCII: markup characters and
// non-ASCII as references; control characters XML 1.0 cannot hold become U+FFFD.
std::string xml_text(std::string_view text);

}  // namespace keldo
