#include "formats/newick_label.h"

#include <cstring>

namespace keldo {

namespace {

// Letters, digits, a few signs of accession numbers and bytes of UTF-8 text read the same
// in every Newick reader; each reader has its own meaning for some other signs (dendropy
// and ete3 take '"' as a quote, dendropy '\' as an escape, readers turn '_' into a blank).
bool stays_plain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || byte >= 0x80 ||
           std::strchr(".-+/|", c) != nullptr;
}

}  // namespace

std::string newick_label(std::string_view label) {
    bool plain = !label.empty();
    for (char c : label) plain = plain && c != '\0' && stays_plain(c);
    if (plain) return std::string(label);
    std::string quoted = "'";
    for (char c : label) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

}  // namespace keldo
