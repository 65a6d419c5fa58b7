#include "formats/newick_label.h"

#include <cstring>

std::string newick_label(std::string_view label) {
    bool plain = !label.empty();
    for (char c : label)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || std::strchr("()[]':;,_", c) != nullptr) plain = false;
    if (plain) return std::string(label);
    std::string quoted = "'";
    for (char c : label) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}
