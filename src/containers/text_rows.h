#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

// Rows of zero-terminated text, each in a block of exactly its own size; the table of rows
// grows as rows are set, so the memory follows the texts held.
class TextRows {
public:
    char* operator[](std::size_t r) const { return rows_[r].get(); }
    std::size_t size() const { return rows_.size(); }

    // Makes row r (adding empty rows before it as needed) a copy of text[0, length) and a zero.
    char* assign(std::size_t r, const char* text, std::size_t length) {
        if (r >= rows_.size()) rows_.resize(r + 1);
        auto row = std::make_unique_for_overwrite<char[]>(length + 1);
        if (length > 0) std::memcpy(row.get(), text, length);
        row[length] = '\0';
        rows_[r] = std::move(row);
        return rows_[r].get();
    }

private:
    std::vector<std::unique_ptr<char[]>> rows_;
};
