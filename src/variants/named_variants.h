#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace keldo {

// The substitutions and deletions a reference phylogeny names ("247A", "249d", "8281d"): where
// a stretch can be described in more than one way, the description in these terms is the one
// researchers look up and classify by.
class NamedVariants {
public:
    // `state` is the new letter (A, C, G, T) or 'd' for a deletion of the position.
    void add(int position, char state);
    bool has(int position, char state) const;
    bool empty() const { return states_.empty(); }
    // Equal for equal sets (a hash of every add), so that results computed with one set can
    // be kept and found again.
    std::uint64_t fingerprint() const { return fingerprint_; }

private:
    std::vector<std::uint8_t> states_;  // by position: one bit per state
    std::uint64_t fingerprint_ = 0;
};

// The variants named in a table of "name <tab> parent <tab> tokens" lines ('#' lines are
// comments); tokens such as "263G", "8281d" and back mutations "263G!" count, insertions
// ("315.1C") and anything else do not.
NamedVariants named_variants_of_table(std::string_view table);

}  // namespace keldo
