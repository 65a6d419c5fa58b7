#pragma once

#include <string>

namespace keldo {

class DNAdata;
class familytree;

// Warns (through warn(), unless warnings are quiet) when sequence `index`, just inserted into
// `tree`, had under min_anchored_share of its letters in seed anchors against the combined
// root it was aligned to, and says what it most likely is: a reverse complement or a rotation
// of a mitogenome (either of which anchors well against the reference), or an unrelated
// sequence. The reference, inserted first, was aligned to nothing and is never named. Returns
// what the sequence most likely is, as KELDO_quality.tsv flags it: "reversed", "rotated" or
// "unrelated"; "" when it anchored well, or anchors well against the reference alone (then
// the sequences before it are at fault, not it). `text` is the sequence's text, for a store
// that did not keep it; null: the store's.
std::string warn_if_unanchored(const familytree& tree, const DNAdata& input, int index, const char* text = nullptr);

}  // namespace keldo
