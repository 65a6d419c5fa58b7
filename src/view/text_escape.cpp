#include "view/text_escape.h"

#include <cstdio>

namespace keldo {

namespace {

// The code point starting at text[at]; advances `at` past it.
char32_t next_code_point(std::string_view text, size_t& at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    const int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : 0;
    if (extra != 0 && at + extra < text.size()) {
        char32_t point = lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = byte(at + k);
            valid = valid && (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not valid UTF-8.
        const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (valid && point >= smallest[extra] && point <= 0x10FFFF && !(point >= 0xD800 && point <= 0xDFFF)) {
            at += extra + 1;
            return point;
        }
    }
    at += 1;
    return lead;  // ASCII, or a stray byte read as Latin-1
}

void append_hex(std::string& out, const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const char32_t point = next_code_point(text, at);
        switch (point) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            default: break;
        }
        if (point >= 0x20 && point < 0x7F && point != '<' && point != '>' && point != '&') {
            out += static_cast<char>(point);
        } else if (point > 0xFFFF) {
            const char32_t offset = point - 0x10000;
            append_hex(out, "\\u%04x", 0xD800 + (offset >> 10));
            append_hex(out, "\\u%04x", 0xDC00 + (offset & 0x3FF));
        } else {
            append_hex(out, "\\u%04x", point);
        }
    }
    return out + "\"";
}

std::string xml_text(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const char32_t point = next_code_point(text, at);
        switch (point) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            case '\'': out += "&apos;"; continue;
            default: break;
        }
        const bool allowed_control = point == '\t' || point == '\n' || point == '\r';
        if (point < 0x20 && !allowed_control) append_hex(out, "&#x%X;", 0xFFFD);
        else if (point < 0x7F) out += static_cast<char>(point);
        else append_hex(out, "&#x%X;", point);
    }
    return out;
}

}  // namespace keldo
