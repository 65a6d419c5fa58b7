#pragma once

// Random sequences and relatives of them for the tests: one generator, so that every test
// draws letters and edits the same way and a seed names one input everywhere.

#include <cstddef>
#include <random>
#include <string>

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
