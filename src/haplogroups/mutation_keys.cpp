#include "haplogroups/mutation_keys.h"

#include <charconv>

#include "platform/error.h"
#include "platform/text.h"

namespace keldo {

namespace {

bool is_base(char letter) {
    return std::string_view("ACGTRYSWKMBDHVN").find(letter) != std::string_view::npos;
}

// Reads the decimal number at the front of `text` into `value` and drops it from `text`.
bool take_number(std::string_view& text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool all_bases(std::string_view letters) {
    if (letters.empty()) return false;
    for (char letter : letters)
        if (!is_base(letter)) return false;
    return true;
}

bool valid_position(int position) { return position >= 1 && position <= rcrs_length; }

// The keys of `token`, or none when it is not PhyloTree notation.
std::vector<std::string> parse_keys(std::string_view token) {
    std::string_view rest = token;
    int first = 0;
    if (!take_number(rest, first) || !valid_position(first)) return {};
    const std::string anchor = std::to_string(first);
    if (rest.size() == 1 && is_base(rest[0])) return {anchor + std::string(rest)};
    if (rest == "d") return {anchor + "d"};
    if (rest.starts_with('-')) {
        rest.remove_prefix(1);
        int last = 0;
        if (!take_number(rest, last) || rest != "d" || last < first || !valid_position(last)) return {};
        std::vector<std::string> keys;
        for (int position = first; position <= last; ++position) keys.push_back(std::to_string(position) + "d");
        return keys;
    }
    if (!rest.starts_with('.')) return {};
    rest.remove_prefix(1);
    int offset = 1;
    if (rest.starts_with('X')) {
        rest.remove_prefix(1);
        rest = rest.substr(0, 1);  // unknown length: the first letter stands for the run
    } else if (!take_number(rest, offset) || offset < 1) {
        return {};
    }
    if (!all_bases(rest)) return {};
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < rest.size(); ++i)
        keys.push_back(anchor + "." + std::to_string(offset + static_cast<int>(i)) + rest[i]);
    return keys;
}

}  // namespace

std::vector<std::string> mutation_keys(std::string_view token, std::string_view context) {
    std::vector<std::string> keys = parse_keys(token);
    if (keys.empty())
        throw KeldoError(std::string(context) + ": " + quoted(token) +
                         " is not a mutation in PhyloTree notation (263G, 249d, 8281-8289d, 315.1C) "
                         "at an rCRS position 1-16569");
    return keys;
}

std::vector<std::string> mutation_keys(const Difference& difference) {
    const std::string anchor = std::to_string(difference.position);
    std::vector<std::string> keys;
    switch (difference.kind) {
    case Difference::Kind::substitution:
        keys.push_back(anchor + difference.bases);
        break;
    case Difference::Kind::insertion:
        if (difference.position < 1) break;
        for (std::size_t i = 0; i < difference.bases.size(); ++i)
            keys.push_back(anchor + "." + std::to_string(i + 1) + difference.bases[i]);
        break;
    case Difference::Kind::deletion:
        for (std::size_t i = 0; i < difference.bases.size(); ++i)
            keys.push_back(std::to_string(difference.position + static_cast<int>(i)) + "d");
        break;
    }
    return keys;
}

int key_position(std::string_view key) {
    int position = 0;
    take_number(key, position);
    return position;
}

bool key_order(std::string_view a, std::string_view b) {
    const int position_a = key_position(a), position_b = key_position(b);
    return position_a != position_b ? position_a < position_b : a < b;
}

bool is_ignored_hotspot(std::string_view key) {
    const int position = key_position(key);
    const std::string_view change = key.substr(std::to_string(position).size());
    if (position == 3107) return true;
    if (change.starts_with('.')) return position == 309 || position == 315 || position == 16193;
    if (change == "d" && position >= 522 && position <= 524) return true;
    return key == "16182C" || key == "16183C" || key == "16519C";
}

}  // namespace keldo
