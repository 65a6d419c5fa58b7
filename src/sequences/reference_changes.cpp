#include "sequences/reference_changes.h"

#include <algorithm>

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
        if (!taken_insertions_.insert(position).second) return false;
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

}  // namespace keldo
