#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sequences/edited_texts.h"

namespace keldo {

// Sorted vectors in place of a map and a set keyed by position: a sample's changes are few and
// mostly arrive in position order (a VCF's records), and an entry takes its own 4 to 12 bytes
// instead of a tree node's 40 to 48. A VCF of many samples holds all their changes at once.
template <typename Value>
class PositionMap {
public:
    using Entry = std::pair<int, Value>;
    Value& operator[](int position) {
        auto at = lower_bound(position);
        if (at == entries_.end() || at->first != position) at = entries_.insert(at, Entry(position, Value()));
        return at->second;
    }
    typename std::vector<Entry>::const_iterator find(int position) const {
        const auto at = std::lower_bound(entries_.begin(), entries_.end(), position, before);
        return at != entries_.end() && at->first == position ? at : entries_.end();
    }
    typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    static bool before(const Entry& entry, int position) { return entry.first < position; }
    typename std::vector<Entry>::iterator lower_bound(int position) {
        return std::lower_bound(entries_.begin(), entries_.end(), position, before);
    }
    std::vector<Entry> entries_;
};

class PositionSet {
public:
    // Adds `position`; false when it was there already.
    bool insert(int position) {
        const auto at = std::lower_bound(positions_.begin(), positions_.end(), position);
        if (at != positions_.end() && *at == position) return false;
        positions_.insert(at, position);
        return true;
    }
    bool contains(int position) const { return std::binary_search(positions_.begin(), positions_.end(), position); }
    // The first position at or after `position`.
    std::vector<int>::const_iterator lower_bound(int position) const {
        return std::lower_bound(positions_.begin(), positions_.end(), position);
    }
    std::vector<int>::const_iterator begin() const { return positions_.begin(); }
    std::vector<int>::const_iterator end() const { return positions_.end(); }

private:
    std::vector<int> positions_;
};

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

    PositionMap<char> substituted_;
    PositionSet deleted_;
    PositionMap<std::string> inserted_before_;
    std::vector<std::pair<int, int>> covered_;  // empty: the whole reference
    PositionSet taken_bases_, taken_insertions_;
};

}  // namespace keldo
