#include "variants/named_variants.h"

#include <charconv>

namespace keldo {

namespace {

int state_bit(char state) {
    switch (state) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    case 'd': return 4;
    default: return -1;
    }
}

// "263G", "8281d" or "263G!": the position and the state; false for any other token.
bool parse_token(std::string_view token, int& position, char& state) {
    if (!token.empty() && token.back() == '!') token.remove_suffix(1);
    if (token.size() < 2) return false;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size() - 1, position);
    if (error != std::errc{} || end != token.data() + token.size() - 1 || position < 1) return false;
    state = token.back();
    return state_bit(state) >= 0;
}

}  // namespace

void NamedVariants::add(int position, char state) {
    const int bit = state_bit(state);
    if (bit < 0 || position < 1) return;
    if (states_.size() <= static_cast<std::size_t>(position)) states_.resize(position + 1, 0);
    if (states_[position] >> bit & 1u) return;
    states_[position] |= static_cast<std::uint8_t>(1u << bit);
    // Order-free: the sum of a mixed hash of each (position, state) added.
    std::uint64_t x = static_cast<std::uint64_t>(position) * 8 + static_cast<std::uint64_t>(bit) + 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    fingerprint_ += x ^ (x >> 31);
}

bool NamedVariants::has(int position, char state) const {
    const int bit = state_bit(state);
    return bit >= 0 && position >= 1 && static_cast<std::size_t>(position) < states_.size() && (states_[position] >> bit & 1u);
}

NamedVariants named_variants_of_table(std::string_view table) {
    NamedVariants named;
    while (!table.empty()) {
        const std::size_t eol = table.find('\n');
        std::string_view line = table.substr(0, eol);
        table.remove_prefix(eol == std::string_view::npos ? table.size() : eol + 1);
        if (line.empty() || line.front() == '#') continue;
        // The tokens are in the third field.
        for (int field = 0; field < 2 && !line.empty(); ++field) {
            const std::size_t tab = line.find('\t');
            line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
        }
        while (!line.empty()) {
            const std::size_t space = line.find_first_of(" \t\r");
            int position = 0;
            char state = 0;
            if (parse_token(line.substr(0, space), position, state)) named.add(position, state);
            line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
        }
    }
    return named;
}

}  // namespace keldo
