#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "containers/text_arena.h"

namespace keldo {

// Rows of zero-terminated text, each taking exactly its own size (and its terminator) in an
// arena of large blocks; the table of rows grows as rows are set, so the memory follows the
// texts held. A row that is set again keeps its old bytes in the arena until the rows go.
class TextRows {
public:
    // Row r, or null for a row never set.
    char* operator[](std::size_t r) const { return rows_[r]; }
    std::size_t size() const { return rows_.size(); }

    // Makes row r (adding unset rows before it as needed) a copy of text[0, length) and a zero.
    char* assign(std::size_t r, const char* text, std::size_t length) {
        if (r >= rows_.size()) rows_.resize(r + 1, nullptr);
        char* row = arena_.allocate(length + 1);
        if (length > 0) std::memcpy(row, text, length);
        row[length] = '\0';
        rows_[r] = row;
        return row;
    }

private:
    TextArena arena_;
    std::vector<char*> rows_;  // into arena_
};

}  // namespace keldo
