#pragma once

#include <string>
#include <string_view>
#include <vector>

// A sequence's differences from the reference, read from the two rows of the column frame.

struct Difference {
    enum class Kind { substitution, insertion, deletion };
    Kind kind;
    int position;       // substitution: its position; deletion: the first deleted position;
                        // insertion: the reference position it follows (0 before the first)
    std::string bases;  // substitution: the new letter; insertion: the inserted letters;
                        // deletion: the deleted reference letters
    bool operator==(const Difference&) const = default;
};

// Reference positions first..last where the sequence holds N or an ambiguity code.
struct MissingRange {
    int first;
    int last;
    bool operator==(const MissingRange&) const = default;
};

struct VariantProfile {
    std::vector<Difference> differences;  // in reference order
    std::vector<MissingRange> missing;
};

// Where an insertion or deletion inside a repeat is placed: at its 3' end (PhyloTree,
// HaploGrep) or its 5' end (VCF).
enum class IndelPlacement { three_prime, five_prime };

// Compares a row with the reference's row of the same frame. Columns where both hold a gap
// are dropped. Letters are compared without regard to case. A reference N (the rCRS
// placeholder at 3107) is no position of any difference or missing range.
VariantProfile compare_to_reference(std::string_view reference_row, std::string_view row, IndelPlacement placement);

// The reference row without gaps, upper case: position p is letter p - 1.
std::string ungapped_reference(std::string_view reference_row);
