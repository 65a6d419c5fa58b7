#include "variants/profile_tree.h"

namespace keldo {

namespace {

using Key = std::pair<int, int>;

// Where an item stands in a profile: profiles hold at most one item of each key, in key order
// (a substitution or a deletion at a position before the insertion after it).
Key key_of(const Difference& difference) {
    return {difference.position, difference.kind == Difference::Kind::insertion ? 1 : 0};
}
Key key_of(const MissingRange& range) { return {range.first, 0}; }

// What `items` (a node's, in key order) changes in `before` (its parent's).
template <typename Item, typename Changes>
void compare(const std::map<Key, Item>& before, const std::vector<Item>& items, Changes& changes) {
    auto old = before.begin();
    for (const Item& item : items) {
        const Key key = key_of(item);
        for (; old != before.end() && old->first < key; ++old) changes.removed.push_back(old->second);
        if (old != before.end() && old->first == key) {
            if (!(old->second == item)) {
                changes.removed.push_back(old->second);
                changes.added.push_back(item);
            }
            ++old;
        } else {
            changes.added.push_back(item);
        }
    }
    for (; old != before.end(); ++old) changes.removed.push_back(old->second);
}

// Applies (forward) or takes back a node's changes to the profile being walked.
template <typename Item, typename Changes>
void apply(std::map<Key, Item>& items, const Changes& changes, bool forward) {
    const auto& gone = forward ? changes.removed : changes.added;
    const auto& come = forward ? changes.added : changes.removed;
    for (const Item& item : gone) items.erase(key_of(item));
    for (const Item& item : come) items.insert_or_assign(key_of(item), item);
}

// The items of a node's profile from the changes on its path, read from the node upwards: the
// nearest change of a key decides whether the node holds it.
template <typename Item, typename ChangesOf>
std::vector<Item> rebuilt(const std::vector<int>& parents, int node, ChangesOf changes_of) {
    std::map<Key, const Item*> decided;  // null: decided absent
    for (int at = node; at >= 0; at = parents[at]) {
        const auto& changes = changes_of(at);
        // A key both added and removed at one node changed there: the added item stands.
        for (const Item& item : changes.added) decided.try_emplace(key_of(item), &item);
        for (const Item& item : changes.removed) decided.try_emplace(key_of(item), nullptr);
    }
    std::vector<Item> items;
    for (const auto& [key, item] : decided)
        if (item != nullptr) items.push_back(*item);
    return items;
}

}  // namespace

void ProfileTree::walk_back_to(int parent) {
    while (!walk_.path.empty() && walk_.path.back() != parent) {
        const Delta& delta = deltas_[walk_.path.back()];
        apply(walk_.differences, delta.differences, false);
        apply(walk_.missing, delta.missing, false);
        walk_.path.pop_back();
    }
}

void ProfileTree::add(int parent, const VariantProfile& profile) {
    walk_back_to(parent);
    Delta delta;
    compare(walk_.differences, profile.differences, delta.differences);
    compare(walk_.missing, profile.missing, delta.missing);
    apply(walk_.differences, delta.differences, true);
    apply(walk_.missing, delta.missing, true);
    walk_.path.push_back(size());
    parents_.push_back(parent);
    deltas_.push_back(std::move(delta));
}

VariantProfile ProfileTree::profile(int node) const {
    VariantProfile profile;
    profile.differences = rebuilt<Difference>(parents_, node, [&](int at) -> const auto& { return deltas_[at].differences; });
    profile.missing = rebuilt<MissingRange>(parents_, node, [&](int at) -> const auto& { return deltas_[at].missing; });
    return profile;
}

}  // namespace keldo
