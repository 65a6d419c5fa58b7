#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "variants/profile.h"

namespace keldo {

// A stretch of rCRS positions, both ends included.
struct PositionRange {
    int first;
    int last;
    bool operator==(const PositionRange&) const = default;
};

// A sample as the haplogroup classifier sees it: its mutations relative to rCRS as per-position
// keys (see mutation_keys.h), sorted and without repeats, hotspots left out, and the positions
// its sequence covers. Mutations outside the covered ranges are dropped: a sample says nothing
// about positions it does not cover.
class SampleProfile {
public:
    // Builds a profile from tokens in PhyloTree notation, covering the given ranges (see
    // whole_rcrs() and covered_outside()). Throws KeldoError naming `context` for a token that is not PhyloTree notation.
    SampleProfile(const std::vector<std::string>& tokens, std::vector<PositionRange> covered, std::string_view context);

    // Builds a profile from a sequence's differences from rCRS, covering every position outside
    // its missing ranges.
    explicit SampleProfile(const VariantProfile& variants);

    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<PositionRange>& covered() const { return covered_; }
    bool covers(int position) const;

private:
    // Keeps the keys of covered positions that are no hotspot, sorted and without repeats.
    void add_keys(std::vector<std::string> keys);

    std::vector<std::string> keys_;
    std::vector<PositionRange> covered_;  // sorted, disjoint
};

// Ranges written as in HSD files: "1-16569", "16024-16569;1-576", single positions "73",
// separated by ';' or blanks. Throws KeldoError naming `context` when malformed or outside rCRS.
std::vector<PositionRange> parse_ranges(std::string_view text, std::string_view context);

// All of rCRS, 1-16569.
std::vector<PositionRange> whole_rcrs();

// The positions of rCRS outside the given (missing-data) ranges.
std::vector<PositionRange> covered_outside(std::vector<PositionRange> missing);

// Splits a line of mutations at blanks and tabs.
std::vector<std::string> split_tokens(std::string_view text);

}  // namespace keldo
