#pragma once

// A plain FASTA reader and writer for tests, independent of the program's own: outputs and
// inputs are checked against text read the obvious way.

#include <algorithm>
#include <cctype>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace keldo {

struct FastaRecord {
    std::string name;  // the header line, '>' included, as the program names sequences
    std::string text;  // the sequence lines joined
};

inline std::vector<FastaRecord> parse_fasta(std::istream& in) {
    std::vector<FastaRecord> records;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '>') records.push_back({line, ""});
        else if (!records.empty()) records.back().text += line;
    }
    return records;
}

inline std::vector<FastaRecord> parse_fasta_text(const std::string& text) {
    std::istringstream in(text);
    return parse_fasta(in);
}

// The records of a file; none when it cannot be opened.
inline std::vector<FastaRecord> read_fasta_file(const std::string& path) {
    std::ifstream in(path);
    return parse_fasta(in);
}

inline std::vector<std::string> read_fasta_texts(const std::string& path) {
    std::vector<std::string> texts;
    for (FastaRecord& record : read_fasta_file(path)) texts.push_back(std::move(record.text));
    return texts;
}

inline std::string without_gaps(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    return text;
}

// FASTA text with lines of `width` letters, each followed by `line_end`.
inline std::string fasta_text(const std::vector<FastaRecord>& records, const std::string& line_end = "\n",
                              std::size_t width = 60) {
    std::string text;
    for (const FastaRecord& r : records) {
        text += r.name + line_end;
        for (std::size_t k = 0; k < r.text.size(); k += width) text += r.text.substr(k, width) + line_end;
    }
    return text;
}

inline std::string upper_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

inline std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace keldo
