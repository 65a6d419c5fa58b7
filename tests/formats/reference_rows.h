#pragma once

// Rows of the rCRS frame for format tests: the bundled rCRS with one aligned window edited.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace keldo {

inline const std::string& rcrs_letters() {
    static const std::string letters = [] {
        std::ifstream in(std::string(KELDO_SOURCE_DIR) + "/examples/rCRS.fasta");
        std::string line, text;
        std::getline(in, line);
        while (std::getline(in, line)) text += line;
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == ' '; }), text.end());
        return text;
    }();
    return letters;
}

// An aligned window from reference position `first`: the reference's letters there, with
// gaps where the sequence has an insertion, and the sequence's letters, both the same length.
struct Window {
    int first;
    std::string ref;
    std::string seq;
};

// The reference's row and the sequence's row: the rCRS outside the window.
inline std::pair<std::string, std::string> rows_with(const Window& w) {
    const std::string& rcrs = rcrs_letters();
    const long letters = std::count_if(w.ref.begin(), w.ref.end(), [](char c) { return c != '-'; });
    const std::string head = rcrs.substr(0, w.first - 1);
    const std::string tail = rcrs.substr(w.first - 1 + letters);
    return {head + w.ref + tail, head + w.seq + tail};
}

}  // namespace keldo
