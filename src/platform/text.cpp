#include "platform/text.h"

#include <cstdio>

namespace keldo {

std::string escaped_byte(unsigned char byte) {
    if (byte >= 0x20 && byte != 0x7f) return std::string(1, static_cast<char>(byte));
    char code[5];
    std::snprintf(code, sizeof code, "\\x%02x", byte);
    return code;
}

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) out += escaped_byte(static_cast<unsigned char>(c));
    return out;
}

std::string quoted(std::string_view text) {
    std::string out(1, '"');
    out.append(escaped(text));
    out.push_back('"');
    return out;
}

}  // namespace keldo
