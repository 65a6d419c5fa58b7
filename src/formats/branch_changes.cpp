#include "formats/branch_changes.h"

#include <map>
#include <utility>

namespace {

// A site: a reference position, and the offset of an inserted letter after it (0 for the
// position itself).
using Site = std::pair<int, int>;
constexpr char missing_state = '?';
constexpr char deleted_state = 'd';

// The state of every site where the sequence differs from the reference or is missing.
std::map<Site, char> states_of(const VariantProfile& profile) {
    std::map<Site, char> states;
    for (const Difference& d : profile.differences) {
        for (int i = 0; i < static_cast<int>(d.bases.size()); ++i) {
            switch (d.kind) {
            case Difference::Kind::substitution:
                states[{d.position, 0}] = d.bases[i];
                break;
            case Difference::Kind::insertion:
                states[{d.position, i + 1}] = d.bases[i];
                break;
            case Difference::Kind::deletion:
                states[{d.position + i, 0}] = deleted_state;
                break;
            }
        }
    }
    for (const MissingRange& r : profile.missing)
        for (int p = r.first; p <= r.last; ++p) states[{p, 0}] = missing_state;
    return states;
}

char reference_state(const Site& site, const std::string& reference) {
    if (site.second > 0) return deleted_state;  // the reference has no letter after its own
    const int p = site.first;
    return p >= 1 && p <= static_cast<int>(reference.size()) ? reference[p - 1] : missing_state;
}

char state_at(const std::map<Site, char>& states, const Site& site, const std::string& reference) {
    auto it = states.find(site);
    return it == states.end() ? reference_state(site, reference) : it->second;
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
    const std::map<Site, char> above = states_of(parent);
    const std::map<Site, char> below = states_of(child);
    std::map<Site, bool> sites;
    for (const auto& [site, state] : above) sites[site] = true;
    for (const auto& [site, state] : below) sites[site] = true;
    std::vector<std::pair<Site, char>> changes;
    for (const auto& [site, unused] : sites) {
        const char now = state_at(below, site, reference);
        if (now == missing_state || now == state_at(above, site, reference)) continue;
        changes.push_back({site, now});
    }
    return tokens_of(changes);
}
