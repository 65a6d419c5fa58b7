#pragma once

#include <string>
#include <string_view>

namespace keldo {

// A text as one field of a tab-separated file: tabs and line breaks become spaces.
inline std::string tsv_field(std::string_view text) {
    std::string field(text);
    for (char& c : field)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return field;
}

}  // namespace keldo
