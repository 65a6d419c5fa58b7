#include "formats/name_text.h"

namespace keldo {

namespace {

constexpr const char* replacement_character = "\xef\xbf\xbd";  // U+FFFD in UTF-8

// The length of the valid UTF-8 sequence at text[at] (1 to 4), or 0 when the bytes there are
// not one: a continuation byte alone, an overlong form, a surrogate, a code point beyond
// U+10FFFF or a sequence cut short.
std::size_t utf8_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;   // no overlong form
        if (lead == 0xed) high = 0x9f;  // no surrogate
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;  // up to U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xbf) return 0;
    return length;
}

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }
bool is_white_space_control(unsigned char byte) { return byte == '\t' || (byte >= '\n' && byte <= '\r'); }

std::string cleaned(std::string_view text, bool spaces_allowed) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (is_control(byte)) {
            out += spaces_allowed && is_white_space_control(byte) ? ' ' : '_';
            ++at;
            continue;
        }
        const std::size_t length = utf8_length(text, at);
        if (length == 0) {
            out += replacement_character;
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace

std::string clean_name(std::string_view text) { return cleaned(text, false); }

std::string clean_text(std::string_view text) { return cleaned(text, true); }

}  // namespace keldo
