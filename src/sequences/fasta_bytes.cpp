#include "sequences/fasta_bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/text.h"

namespace keldo {

bool is_control_byte(unsigned char byte) {
    return (byte < 0x20 && std::strchr("\t\n\r\f\x1b", byte) == nullptr) || byte == 0x7f;
}

std::string shown_byte(unsigned char byte) {
    if (byte < 0x80) return escaped_byte(byte);
    char code[5];
    std::snprintf(code, sizeof code, "\\x%02x", byte);
    return code;
}

const char* foreign_compression(const char* bytes, std::size_t count) {
    static const struct {
        std::string_view magic;
        const char* format;
    } formats[] = {
        {"\xfd" "7zXZ", "xz"},
        {"BZh", "bzip2"},
        {"\x28\xb5\x2f\xfd", "zstd"},
        {"PK\x03\x04", "zip"},
        {"7z\xbc\xaf\x27\x1c", "7-Zip"},
        {"\x04\x22\x4d\x18", "lz4"},
        {"\x1f\x8b", "gzip twice"},  // seen after one gzip layer was taken off
    };
    const std::string_view start(bytes, count);
    for (const auto& f : formats)
        if (start.substr(0, f.magic.size()) == f.magic) return f.format;
    return nullptr;
}

bool looks_binary(const char* bytes, std::size_t count) {
    const std::size_t checked = std::min<std::size_t>(count, 4096);
    return std::any_of(bytes, bytes + checked, [](char c) { return c == '\0' || is_control_byte(static_cast<unsigned char>(c)); });
}

std::size_t skip_byte_order_mark(const char* bytes, std::size_t count) {
    return count >= 3 && std::memcmp(bytes, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
}

}  // namespace keldo
