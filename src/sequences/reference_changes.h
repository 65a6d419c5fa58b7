#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sequences/edited_texts.h"

namespace keldo {

// One sample's changes to a reference sequence, in the reference's 1-based positions, as the
// variant readers (VCF, HSD) collect them before the sample's sequence is written out.
class ReferenceChanges {
public:
    // Sets the base at `position` (a substitution, an IUPAC code or N).
    void substitute(int position, char base) { substituted_[position] = base; }
    void remove(int position) { deleted_.insert(position); }
    // Appends bases to those inserted right before `position` (length + 1: after the last).
    void insert_before(int position, std::string_view bases) { inserted_before_[position] += bases; }
    // Marks every position outside the given ranges (first..last, both included) as N.
    void keep_only(std::vector<std::pair<int, int>> covered) { covered_ = std::move(covered); }

    // Applies REF -> ALT at `position` after trimming the bases both share at the start, then
    // at the end: same length, a substitution; ALT empty, a deletion; REF empty, an insertion
    // before the position; otherwise REF's bases are deleted and ALT is inserted in their
    // place. A change that touches a reference base (or an insertion point) an earlier change
    // of this sample took is skipped: returns false then.
    bool replace(int position, std::string_view ref, std::string_view alt);

    // The reference with the changes applied. A deleted position stays deleted whatever else
    // is set there; an uncovered position reads N. Made position by position: the plain
    // statement of what the changes mean.
    std::string applied_to(std::string_view reference) const;

    // The same text as applied_to, as edits of the reference (see EditedTexts): neighbouring
    // changed positions make one edit, and a run of uncovered positions one run of N.
    std::vector<ReferenceEdit> edits(std::string_view reference) const;

private:
    bool covered(int position) const;
    // The positions outside every covered range, as sorted disjoint ranges within 1..length.
    std::vector<std::pair<int, int>> uncovered(int length) const;
    // Writes what position `position` becomes (after the bases inserted before it), `hidden`
    // when it lies outside the covered ranges.
    void edit_position(int position, bool hidden, std::string_view reference, std::vector<ReferenceEdit>& edits) const;

    std::map<int, char> substituted_;
    std::set<int> deleted_;
    std::map<int, std::string> inserted_before_;
    std::vector<std::pair<int, int>> covered_;  // empty: the whole reference
    std::set<int> taken_bases_, taken_insertions_;
};

}  // namespace keldo
