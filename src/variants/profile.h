#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "variants/named_variants.h"

namespace keldo {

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

// Compares a row with the reference's row of the same frame and describes the differences in
// the one canonical way (see canonical_alignment.h), whatever alignment the rows hold among
// equally good ones; `named` lists the changes the phylogeny names. Columns where both hold a
// gap are dropped. Letters are compared without regard to case. Missing, never a difference:
// N and ambiguity codes, the positions before the sequence's first letter and after its last,
// and a gap longer than any deletion a genome carries. A reference N (the rCRS placeholder at
// 3107) is never a difference; it is missing only where the sequence does not cover it.
VariantProfile compare_to_reference(std::string_view reference_row, std::string_view row, IndelPlacement placement,
                                    const NamedVariants& named = {});

// A column where the reference and the sequence hold the same base, or both a gap: no
// difference and no missing data starts there.
bool is_plain_column(char reference, char letter);

// The reference's row with the count of its letters before every column, prepared once for
// comparing many rows against it.
class ReferenceRow {
public:
    explicit ReferenceRow(std::string row);
    const std::string& row() const { return row_; }
    // Reference letters in the columns before `column` (column may be the row's length).
    int letters_before(std::size_t column) const { return letters_before_[column]; }

private:
    std::string row_;
    std::vector<int> letters_before_;
};

// compare_to_reference, given the columns that are not plain (is_plain_column false) in
// increasing order, so that the plain stretches between them are not read at all.
VariantProfile compare_to_reference(const ReferenceRow& reference, std::string_view row, const std::vector<int>& unplain,
                                    IndelPlacement placement, const NamedVariants& named = {});

// The reference row without gaps, upper case: position p is letter p - 1.
std::string ungapped_reference(std::string_view reference_row);

}  // namespace keldo
