#include "haplogroups/top_level.h"

#include <cctype>

namespace keldo {

namespace {

bool is_capital(char letter) { return std::isupper(static_cast<unsigned char>(letter)) != 0; }
bool is_digit(char letter) { return std::isdigit(static_cast<unsigned char>(letter)) != 0; }

}  // namespace

std::string top_level_haplogroup(std::string_view name) {
    std::size_t end = 0;
    while (end < name.size() && is_capital(name[end])) ++end;
    if (end == 0) return std::string(name);
    if (name.substr(0, end) == "L" && end < name.size() && is_digit(name[end])) ++end;
    const bool joins_groups = end < name.size() && name[end] == '\'';
    return std::string(joins_groups ? name : name.substr(0, end));
}

}  // namespace keldo
