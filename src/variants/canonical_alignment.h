#pragma once

#include <string_view>
#include <vector>

namespace keldo {

class NamedVariants;

// One column of a pairwise view of a sequence against the reference: the reference's letter
// (or '-' in an insertion) and the sequence's (or '-' in a deletion).
struct ColumnPair {
    char ref;
    char seq;
};

// The one description of a stretch that every exchange file gives, whatever alignment the
// progressive aligner chose among equally good ones (PhyloTree's and HaploGrep's way of writing
// mtDNA variants):
// - fewest edited letters first: a substitution costs as much as one inserted or deleted
//   letter, so letters pair up as substitutions rather than as an insertion beside a deletion
//   ("456T", not "455.1T 459d"), and every letter that can stay matched does ("309.1C 315.1C",
//   not "309.1CT 310C");
// - then fewest indel events: a run of deleted letters is one deletion;
// - then insertions and deletions as far 3' as they can go ("315.1C", "523-524d");
// - changes the phylogeny names count a little over half an edit less, so that two named
//   changes are preferred to one unnamed ("247A 249d", not "247d"; "8270T 8281-8289d", not
//   "8270-8278d"), while an unnamed change is never added to the fewest;
// - the reference's placeholder N (rCRS 3107) matches any letter at a small cost and may be
//   left without one at a little more: it is never a difference, and a letter beside it is
//   read as standing in its place before it is read as changed.
// `ref` holds the reference's letters of the stretch (no gaps), the first one at reference
// position `first_position`; `seq` holds the sequence's letters there, all of them A, C, G
// or T (unknown letters are fixed points that the caller keeps out of the stretch).
std::vector<ColumnPair> canonical_alignment(std::string_view ref, std::string_view seq, int first_position,
                                            const NamedVariants& named);

// Above this many cells (reference letters times sequence letters) a stretch is not
// re-aligned: it is no difference among close relatives but unrelated or damaged sequence.
constexpr long long canonical_alignment_cell_limit = 1'000'000;

}  // namespace keldo
