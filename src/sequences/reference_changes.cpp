#include "sequences/reference_changes.h"

#include <algorithm>
#include <climits>

namespace keldo {

bool ReferenceChanges::replace(int position, std::string_view ref, std::string_view alt) {
    std::size_t shared = 0;
    while (shared < ref.size() && shared < alt.size() && ref[shared] == alt[shared]) ++shared;
    position += static_cast<int>(shared);
    ref.remove_prefix(shared);
    alt.remove_prefix(shared);
    while (!ref.empty() && !alt.empty() && ref.back() == alt.back()) {
        ref.remove_suffix(1);
        alt.remove_suffix(1);
    }
    const int span = static_cast<int>(ref.size());
    if (span == 0) {
        if (!taken_insertions_.insert(position)) return false;
        insert_before(position, alt);
        return true;
    }
    const auto first = taken_bases_.lower_bound(position);
    if (first != taken_bases_.end() && *first < position + span) return false;
    for (int k = 0; k < span; ++k) taken_bases_.insert(position + k);
    if (ref.size() == alt.size()) {
        for (int k = 0; k < span; ++k) substitute(position + k, alt[k]);
    } else {
        for (int k = 0; k < span; ++k) remove(position + k);
        if (!alt.empty()) insert_before(position, alt);
    }
    return true;
}

bool ReferenceChanges::covered(int position) const {
    if (covered_.empty()) return true;
    return std::any_of(covered_.begin(), covered_.end(),
                       [position](const auto& range) { return range.first <= position && position <= range.second; });
}

std::string ReferenceChanges::applied_to(std::string_view reference) const {
    std::string text;
    text.reserve(reference.size() + 64);
    auto insertion = inserted_before_.begin();
    auto substitution = substituted_.begin();
    const int length = static_cast<int>(reference.size());
    for (int position = 1; position <= length + 1; ++position) {
        while (insertion != inserted_before_.end() && insertion->first < position) ++insertion;
        if (insertion != inserted_before_.end() && insertion->first == position) text += insertion->second;
        if (position > length) break;
        char base = reference[position - 1];
        while (substitution != substituted_.end() && substitution->first < position) ++substitution;
        if (substitution != substituted_.end() && substitution->first == position) base = substitution->second;
        if (!covered(position)) base = 'N';
        if (!deleted_.contains(position)) text += base;
    }
    return text;
}

namespace {

// Appends what the reference's letters [start, start + removed) become (`letters`, then
// `unknown` N) to the edits, joined to the last edit when it ends at `start` and the letters
// can follow what it writes (letters cannot follow its N run). Letters that are all N are
// written as a run of N.
void write_edit(std::vector<ReferenceEdit>& edits, int start, int removed, std::string_view letters, int unknown = 0) {
    if (!letters.empty() && letters.find_first_not_of('N') == std::string_view::npos) {
        unknown += static_cast<int>(letters.size());
        letters = {};
    }
    if (removed == 0 && letters.empty() && unknown == 0) return;
    if (!edits.empty()) {
        ReferenceEdit& last = edits.back();
        if (last.start + last.removed == start && (last.unknown == 0 || letters.empty())) {
            last.removed += removed;
            last.letters += letters;
            last.unknown += unknown;
            return;
        }
    }
    edits.push_back({start, removed, std::string(letters), unknown});
}

}  // namespace

std::vector<std::pair<int, int>> ReferenceChanges::uncovered(int length) const {
    std::vector<std::pair<int, int>> gaps;
    if (covered_.empty()) return gaps;
    std::vector<std::pair<int, int>> ranges = covered_;
    std::sort(ranges.begin(), ranges.end());
    int next = 1;  // the first position no range before covers
    for (const auto& [first, last] : ranges) {
        if (first > next) gaps.emplace_back(next, std::min(first - 1, length));
        next = std::max(next, last + 1);
        if (next > length) break;
    }
    if (next <= length) gaps.emplace_back(next, length);
    return gaps;
}

void ReferenceChanges::edit_position(int position, bool hidden, std::string_view reference,
                                     std::vector<ReferenceEdit>& edits) const {
    const int at = position - 1;
    if (const auto insertion = inserted_before_.find(position); insertion != inserted_before_.end())
        write_edit(edits, at, 0, insertion->second);
    if (position > static_cast<int>(reference.size())) return;
    if (deleted_.contains(position)) {
        write_edit(edits, at, 1, {});
        return;
    }
    char base = reference[at];
    if (const auto substitution = substituted_.find(position); substitution != substituted_.end()) base = substitution->second;
    if (hidden) base = 'N';
    if (base != reference[at]) write_edit(edits, at, 1, std::string_view(&base, 1));
}

std::vector<ReferenceEdit> ReferenceChanges::edits(std::string_view reference) const {
    const int length = static_cast<int>(reference.size());
    // The positions a change names, in order; the rest read as the reference, or N outside
    // the covered ranges.
    std::vector<int> marked;
    for (const auto& [position, base] : substituted_) marked.push_back(position);
    marked.insert(marked.end(), deleted_.begin(), deleted_.end());
    for (const auto& [position, bases] : inserted_before_) marked.push_back(position);
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    while (!marked.empty() && marked.back() > length + 1) marked.pop_back();
    const std::vector<std::pair<int, int>> hidden = uncovered(length);

    std::vector<ReferenceEdit> edits;
    std::size_t m = 0, h = 0;
    for (int position = 1; position <= length + 1;) {
        while (h < hidden.size() && hidden[h].second < position) ++h;
        const int next_marked = m < marked.size() ? marked[m] : INT_MAX;
        const int next_hidden = h < hidden.size() ? std::max(hidden[h].first, position) : INT_MAX;
        position = std::min(next_marked, next_hidden);
        if (position == INT_MAX) break;
        if (position == next_marked) {
            edit_position(position, h < hidden.size() && hidden[h].first <= position, reference, edits);
            ++m;
            ++position;
            continue;
        }
        // A run of hidden positions that no change names: N for each.
        const int last = std::min(hidden[h].second, next_marked - 1);
        write_edit(edits, position - 1, last - position + 1, {}, last - position + 1);
        position = last + 1;
    }
    return edits;
}

}  // namespace keldo
