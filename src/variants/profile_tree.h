#pragma once

#include <map>
#include <utility>
#include <vector>

#include "variants/profile.h"

namespace keldo {

// The profiles of a tree's nodes, each kept as what it changes in its parent's profile. A
// node shares most of its differences with its parent, so the memory follows the size of the
// tree, not its size times its depth (a 5,000-deep chain of samples would otherwise hold
// 12.5 million differences).
class ProfileTree {
public:
    // Adds the next node: nodes come in pre-order, each after its parent (-1 for a root).
    void add(int parent, const VariantProfile& profile);

    // A node's profile, rebuilt from the changes on its path from the root.
    VariantProfile profile(int node) const;

    int size() const { return static_cast<int>(parents_.size()); }

private:
    // Where a difference or a missing range stands in a profile (see profile_tree.cpp).
    using Key = std::pair<int, int>;

    template <typename Item>
    struct Changes {
        std::vector<Item> added;    // in the node's profile, not in its parent's
        std::vector<Item> removed;  // in the parent's, not in the node's
    };
    struct Delta {
        Changes<Difference> differences;
        Changes<MissingRange> missing;
    };

    // The profile of the node added last, as it is being walked to the next node's parent.
    struct Walk {
        std::vector<int> path;  // from a root to the node whose profile `differences` and `missing` hold
        std::map<Key, Difference> differences;
        std::map<Key, MissingRange> missing;
    };
    void walk_back_to(int parent);

    std::vector<int> parents_;
    std::vector<Delta> deltas_;
    Walk walk_;
};

}  // namespace keldo
