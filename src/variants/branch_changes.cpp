#include "variants/branch_changes.h"

#include <algorithm>
#include <utility>

namespace keldo {

SiteStates site_states(const VariantProfile& profile) {
    SiteStates states;
    for (const Difference& d : profile.differences) {
        for (int i = 0; i < static_cast<int>(d.bases.size()); ++i) {
            switch (d.kind) {
            case Difference::Kind::substitution:
                states.push_back({{d.position, 0}, d.bases[i]});
                break;
            case Difference::Kind::insertion:
                states.push_back({{d.position, i + 1}, d.bases[i]});
                break;
            case Difference::Kind::deletion:
                states.push_back({{d.position + i, 0}, deleted_state});
                break;
            }
        }
    }
    for (const MissingRange& r : profile.missing)
        for (int p = r.first; p <= r.last; ++p) states.push_back({{p, 0}, missing_state});
    std::stable_sort(states.begin(), states.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of the states of one site, the last given stands.
    SiteStates out;
    for (const auto& state : states) {
        if (!out.empty() && out.back().first == state.first) out.back() = state;
        else out.push_back(state);
    }
    return out;
}

namespace {

char reference_state(const Site& site, const std::string& reference) {
    if (site.second > 0) return deleted_state;  // the reference has no letter after its own
    const int p = site.first;
    return p >= 1 && p <= static_cast<int>(reference.size()) ? reference[p - 1] : missing_state;
}

// Consecutive deleted positions form one token, as do consecutive inserted letters after
// one position.
std::vector<std::string> tokens_of(const std::vector<std::pair<Site, char>>& changes) {
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < changes.size();) {
        const auto [site, state] = changes[i];
        std::size_t j = i + 1;
        if (site.second == 0 && state == deleted_state) {
            while (j < changes.size() && changes[j].first == Site{site.first + int(j - i), 0} && changes[j].second == deleted_state) ++j;
            const int last = site.first + static_cast<int>(j - i) - 1;
            tokens.push_back(last == site.first ? std::to_string(last) + "d" : std::to_string(site.first) + "-" + std::to_string(last) + "d");
        } else if (site.second == 0) {
            tokens.push_back(std::to_string(site.first) + state);
        } else {
            std::string letters(1, state);
            if (state != deleted_state)
                while (j < changes.size() && changes[j].first == Site{site.first, site.second + int(j - i)} && changes[j].second != deleted_state)
                    letters += changes[j++].second;
            tokens.push_back(std::to_string(site.first) + "." + std::to_string(site.second) + letters);
        }
        i = j;
    }
    return tokens;
}

}  // namespace

std::vector<std::string> branch_changes(const VariantProfile& parent, const VariantProfile& child, const std::string& reference) {
    const SiteStates above = site_states(parent);
    const SiteStates below = site_states(child);
    // Both lists in site order: one walk over their union.
    std::vector<std::pair<Site, char>> changes;
    for (std::size_t a = 0, b = 0; a < above.size() || b < below.size();) {
        const bool from_above = b == below.size() || (a < above.size() && above[a].first <= below[b].first);
        const bool from_below = a == above.size() || (b < below.size() && below[b].first <= above[a].first);
        const Site site = from_above ? above[a].first : below[b].first;
        const char before = from_above ? above[a++].second : reference_state(site, reference);
        const char now = from_below ? below[b++].second : reference_state(site, reference);
        if (now == missing_state || now == before) continue;
        changes.push_back({site, now});
    }
    return tokens_of(changes);
}

}  // namespace keldo
