#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "variants/profile.h"
#include "variants/profile_tree.h"
#include "formats/run_tree.h"

namespace keldo {

// The reference's row of the frame ("" when the run has no reference node).
std::string reference_row(const RunTree& tree);

// The changes PhyloTree names, which the descriptions of every exchange file prefer.
const NamedVariants& phylotree_variants();

// Every node's profile against the reference, by node index.
ProfileTree node_profiles(const RunTree& tree, IndelPlacement placement);

// The profiles of a run's nodes for several writers: each placement is computed once, when
// first asked for, also when writers on several threads ask at once. The tree must outlive it.
class RunProfiles {
public:
    explicit RunProfiles(const RunTree& tree) : tree_(tree) {}
    const ProfileTree& at(IndelPlacement placement);

private:
    const RunTree& tree_;
    std::mutex computing_;
    std::optional<ProfileTree> three_prime_;
    std::optional<ProfileTree> five_prime_;
};

}  // namespace keldo
