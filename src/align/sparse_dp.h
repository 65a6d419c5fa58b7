#pragma once

#include "align/local_alignment.h"

namespace keldo {

template <class T> class AVLtree;
template <class T> class AVLnode;

// Key of a sweep event: coordinates doubled, plus one for an end point. Ordered by x
// ascending, then y descending.
struct Twoints {
    int x;
    int y;
    bool isstart;

    Twoints() = default;
    Twoints(int sweep, int other, bool isstart)
        : x(isstart ? 2 * sweep : 2 * sweep + 1), y(isstart ? 2 * other : 2 * other + 1), isstart(isstart) {}

    bool operator<(const Twoints& o) const { return x < o.x || (x == o.x && y > o.y); }
    bool operator>(const Twoints& o) const { return x > o.x || (x == o.x && y < o.y); }
    bool operator==(const Twoints& o) const { return x == o.x && y == o.y; }
    bool operator>=(const Twoints& o) const { return !(*this < o); }
    bool operator<=(const Twoints& o) const { return !(*this > o); }
};

// Which sweep find_vis makes: along A it finds each fragment's nearest fragment below,
// along B the nearest on its left.
namespace sweep {
inline constexpr int along_a = 1;
inline constexpr int along_b = 2;
}  // namespace sweep

// Chooses the best-scoring chain of seed fragments by plane sweeps.
class SparseDynamicProgramming {
public:
    AVLtree<Twoints>* X_tree = nullptr;
    AVLtree<int>* Y_tree = nullptr;

    SparseDynamicProgramming() = default;
    SparseDynamicProgramming(const SparseDynamicProgramming&) = delete;
    SparseDynamicProgramming& operator=(const SparseDynamicProgramming&) = delete;

    void sparse_DP(LocalFragmentChain* chain);
    void find_vis(int w);
    void find_vis_subtree(AVLnode<Twoints>* node, int w);
    void scan_X_tree();
    void scan_X_subtree(AVLnode<Twoints>* node);
};

}  // namespace keldo
