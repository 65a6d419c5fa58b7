#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/input_file.h"
#include "platform/text.h"
#include "sequences/dna_data.h"
#include "sequences/reference_changes.h"
#include "sequences/variant_input.h"

namespace keldo {

namespace {

// Calls take(line) for each line of the file ('\n' ends a line; the text after the last one
// is a line too), read a piece at a time so that the file is never whole in memory.
template <typename Take>
void for_each_line(const std::string& path, Take&& take) {
    InputFile input(path.c_str(), "HSD file");
    constexpr std::size_t piece = 1 << 16;
    const auto buffer = std::make_unique<char[]>(piece);
    std::string begun;  // a line begun in an earlier piece
    for (std::size_t count; (count = input.read(buffer.get(), piece)) > 0;) {
        std::string_view rest(buffer.get(), count);
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
            if (begun.empty()) {
                take(rest.substr(0, end));
            } else {
                begun.append(rest.substr(0, end));
                take(std::string_view(begun));
                begun.clear();
            }
        }
        begun.append(rest);
    }
    take(std::string_view(begun));
}

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find_first_of(separators, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Reads the digits at the start of `text` into `number` and drops them; false when none.
bool take_number(std::string_view& text, int& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool only_of(std::string_view text, std::string_view letters) {
    return !text.empty() && text.find_first_not_of(letters) == std::string_view::npos;
}

// One line of an HSD file applied to the reference: the Range's positions are covered, every
// other reads N; each variant column holds HaploGrep notation: 263G (a base or an IUPAC
// code), 3107d or 3107DEL, 8281-8289d, 315.1C or 309.1CC (bases inserted after the position,
// in the order of the number after the dot).
class HsdLine {
public:
    HsdLine(const std::string& path, long line, const ReferenceSequence& reference)
        : path_(path), line_(line), length_(static_cast<int>(reference.text.size())) {}

    // Reads the line into `samples`.
    void read(std::string_view text, EditedSamples& samples) {
        const auto fields = split(text, "\t");
        if (fields.size() < 3 || trimmed(fields[0]).empty())
            fail("an HSD line holds SampleID, Range and Haplogroup, separated by tabs, then the variants");
        name_ = std::string(trimmed(fields[0]));
        read_range(fields[1]);
        for (std::size_t k = 3; k < fields.size(); ++k)
            for (std::string_view token : split(fields[k], " "))
                if (!(token = trimmed(token)).empty()) apply(token);
        for (const auto& [where, bases] : insertions_) changes_.insert_before(where.first + 1, bases);
        samples.add(name_, changes_);
    }

private:
    [[noreturn]] void fail(const std::string& problem) const {
        throw KeldoError(quoted(path_) + ", line " + std::to_string(line_) + (name_.empty() ? "" : " (" + quoted(name_) + ")") +
                         ": " + problem);
    }

    void check_position(int position, std::string_view token) const {
        if (position < 1 || position > length_)
            fail("variant " + quoted(token) + " lies outside the reference's 1-" + std::to_string(length_));
    }

    void read_range(std::string_view text) {
        for (std::string_view piece : split(text, ";")) {
            piece = trimmed(piece);
            if (piece.empty()) continue;
            std::string_view rest = piece;
            int first = 0, last = 0;
            bool read = take_number(rest, first);
            if (read && !rest.empty() && rest.front() == '-') {
                rest.remove_prefix(1);
                read = take_number(rest, last);
            } else {
                last = first;
            }
            if (!read || !rest.empty() || first < 1 || first > last || last > length_)
                fail("Range " + quoted(piece) + " is not first-last within 1-" + std::to_string(length_));
            covered_.emplace_back(first, last);
        }
        if (covered_.empty()) fail("the Range column is empty");
        changes_.keep_only(covered_);
    }

    bool covered(int position) const {
        for (const auto& [first, last] : covered_)
            if (first <= position && position <= last) return true;
        return false;
    }

    void apply(std::string_view token) {
        std::string_view rest = token;
        int position = 0;
        if (!take_number(rest, position)) malformed(token);
        check_position(position, token);
        if (rest.size() == 1 && only_of(rest, "ACGTNRYKMSWBDHV")) {
            if (covered(position)) changes_.substitute(position, rest[0]);
        } else if (rest == "d" || rest == "D" || rest == "DEL") {
            if (covered(position)) changes_.remove(position);
        } else if (!rest.empty() && rest.front() == '-') {
            apply_deleted_run(token, position, rest.substr(1));
        } else if (!rest.empty() && rest.front() == '.') {
            rest.remove_prefix(1);
            int order = 0;
            if (!take_number(rest, order) || !only_of(rest, "ACGTN")) malformed(token);
            if (covered(position)) insertions_[{position, order}] = std::string(rest);
        } else {
            malformed(token);
        }
    }

    void apply_deleted_run(std::string_view token, int first, std::string_view rest) {
        int last = 0;
        if (!take_number(rest, last) || !(rest == "d" || rest == "D" || rest == "DEL") || last < first) malformed(token);
        check_position(last, token);
        for (int position = first; position <= last; ++position)
            if (covered(position)) changes_.remove(position);
    }

    [[noreturn]] void malformed(std::string_view token) const {
        fail("variant " + quoted(token) +
             " is not HaploGrep notation (263G, 3107d, 8281-8289d, 315.1C; bases in upper case)");
    }

    const std::string& path_;
    long line_;
    int length_;
    std::string name_;
    std::vector<std::pair<int, int>> covered_;
    ReferenceChanges changes_;
    std::map<std::pair<int, int>, std::string> insertions_;  // by position, then order
};

bool header_line(std::string_view line) {
    const std::string_view first = trimmed(split(line, "\t").front());
    return first.size() == 8 && std::equal(first.begin(), first.end(), "sampleid", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

int read_hsd_samples(DNAdata& store, const std::string& path, const ReferenceSequence& reference) {
    EditedSamples samples(store, reference);
    long number = 0;
    for_each_line(path, [&](std::string_view line) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimmed(line).empty() || line.front() == '#' || (number == 1 && header_line(line))) return;
        HsdLine(path, number, reference).read(line, samples);
    });
    const int count = samples.count();
    samples.append_to(store, path);
    return count;
}

}  // namespace keldo
