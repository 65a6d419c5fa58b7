#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimize/branch_support.h"
#include "optimize/fitch.h"
#include "optimize/parsimony_tree.h"

using namespace keldo;

using namespace parsimony;

namespace {

// Root R above ((a, b), (c, ((d, e), f))). Columns 0-2: a and b alone hold T (three unique
// changes force the split ab). Column 3: a, d and e hold G (de rests on one change of a
// column that also changes on a). Column 4: a and the root hold A, which favours joining a
// with the root over the split ab.
struct HandTree {
    ParsimonyTree tree;
    StateMatrix leaves;
    int ab = -1, rest = -1, def = -1, de = -1;

    HandTree() {
        const std::vector<std::string> rows = {"CCCCA", "TTTGA", "TTTCC", "CCCCC", "CCCGC", "CCCGC", "CCCCC"};
        const int root = tree.add_leaf(0);
        std::vector<int> leaf(rows.size());
        for (int id = 1; id < static_cast<int>(rows.size()); ++id) leaf[id] = tree.add_leaf(id);
        ab = tree.add_inner(leaf[1], leaf[2]);
        de = tree.add_inner(leaf[4], leaf[5]);
        def = tree.add_inner(de, leaf[6]);
        rest = tree.add_inner(leaf[3], def);
        const int top = tree.add_inner(ab, rest);
        tree.left[root] = top;
        tree.parent[top] = root;
        std::vector<std::vector<StateSet>> states;
        for (const std::string& row : rows) states.push_back(row_states(row));
        leaves = leaf_matrix(tree, states, {0, 1, 2, 3, 4});
    }
};

}  // namespace

// A split forced by three unique changes is well supported; one resting on a single change
// of a homoplastic column is not; a branch no column speaks for has a third (the three
// joinings tie); leaves and the trivial top branch have none.
TEST(BranchSupport, FollowsTheEvidenceOfEachSplit) {
    const HandTree hand;
    const std::vector<double> support = branch_supports(hand.tree, hand.leaves, {1, 1, 1, 1, 0});

    EXPECT_GE(support[hand.ab], 0.9);
    EXPECT_GT(support[hand.de], 0.6);
    EXPECT_LT(support[hand.de], 0.8);
    EXPECT_NEAR(support[hand.rest], 1.0 / 3, 1e-9);
    EXPECT_NEAR(support[hand.def], 1.0 / 3, 1e-9);
    for (int node = 0; node < hand.tree.size(); ++node)
        if (hand.tree.is_leaf(node) || node == hand.tree.left[0]) {
            EXPECT_EQ(support[node], -1) << "node " << node;
        }
}

// Column weights decide between conflicting columns: the three changes for ab outweigh one
// change against it at equal weights, not when the opposing column weighs ten times more
// (a slow column against fast ones): then ab wins only in the resamples that leave that
// column out (about e^-1 of them).
TEST(BranchSupport, WeighsConflictingColumnsByTheirWeights) {
    const HandTree hand;
    struct Case {
        std::vector<int> weights;
        double low, high;
    };
    for (const Case& c : {Case{{1, 1, 1, 1, 1}, 0.8, 1.0}, Case{{1, 1, 1, 1, 10}, 0.3, 0.45}}) {
        const double support = branch_supports(hand.tree, hand.leaves, c.weights)[hand.ab];
        EXPECT_GE(support, c.low) << "weight of column 4: " << c.weights[4];
        EXPECT_LE(support, c.high) << "weight of column 4: " << c.weights[4];
    }
}

// The draws are fixed by the seed: the same input gives the same values on every run.
TEST(BranchSupport, IsReproducible) {
    const HandTree hand;
    EXPECT_EQ(branch_supports(hand.tree, hand.leaves, {}), branch_supports(hand.tree, hand.leaves, {}));
}
