#pragma once

// Random sequences and relatives of them for the tests: one generator, so that every test
// draws letters and edits the same way and a seed names one input everywhere.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace keldo {

// `length` letters drawn uniformly from `alphabet`.
inline std::string random_sequence(std::mt19937& rng, std::size_t length, const std::string& alphabet = "ACGT") {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string s(length, 'A');
    for (char& c : s) c = alphabet[pick(rng)];
    return s;
}

// A copy of `s` in which each letter, with probability `rate`, is substituted, deleted with
// up to 11 letters after it, or followed by an insertion of 1 to 12 letters (each a third of
// `rate`); new letters come from `alphabet`.
inline std::string mutated(std::mt19937& rng, const std::string& s, double rate, const std::string& alphabet = "ACGT") {
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<int> gap_length(1, 12);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double r = chance(rng);
        if (r < rate / 3) {
            out += random_sequence(rng, 1, alphabet);
        } else if (r < 2 * rate / 3) {
            i += static_cast<std::size_t>(gap_length(rng) - 1);  // deletion
        } else if (r < rate) {
            out += s[i] + random_sequence(rng, static_cast<std::size_t>(gap_length(rng)), alphabet);
        } else {
            out += s[i];
        }
    }
    return out;
}

// A random sequence of `length` letters and `count` - 1 relatives, each a copy of an earlier
// member with 1 to 4 edits (insertions and deletions of 1 to 3 letters, substitutions) away
// from the 40 letters at either end, so that every member aligns to the others.
inline std::vector<std::string> random_family(std::mt19937& random, int count, int length) {
    auto letter = [&] { return "ACGT"[random() % 4]; };
    std::vector<std::string> family{std::string()};
    for (int i = 0; i < length; ++i) family[0] += letter();
    while (static_cast<int>(family.size()) < count) {
        std::string s = family[random() % family.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = 40 + random() % (s.size() - 80);
            switch (random() % 4) {
            case 0: s.insert(at, std::string(1 + random() % 3, letter())); break;
            case 1: s.erase(at, 1 + random() % 3); break;
            default: s[at] = s[at] == 'A' ? 'C' : 'A'; break;
            }
        }
        family.push_back(s);
    }
    return family;
}

}  // namespace keldo
