#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimize/column_weights.h"
#include "optimize/fitch.h"

using namespace keldo;

using namespace parsimony;

// Root leaf 0 over ((1,2),(3,4)). Column 0 changes once (the C of 1 and 2), column 1 twice
// (G on 1, 3 and 4, A on 2 and the root), column 2 holds one state only, column 3 is missing
// everywhere but on the root.
TEST(ColumnWeights, RareChangesWeighMoreThanRecurrentOnes) {
    const std::vector<std::string> rows = {"AAAA", "CGAN", "CAAN", "AGAN", "AGAN"};
    ParsimonyTree tree;
    tree.add_leaf(0);
    const int a = tree.add_leaf(1), b = tree.add_leaf(2), c = tree.add_leaf(3), d = tree.add_leaf(4);
    const int top = tree.add_inner(tree.add_inner(a, b), tree.add_inner(c, d));
    tree.left[0] = top;
    tree.parent[top] = 0;
    std::vector<std::vector<StateSet>> states;
    for (const std::string& row : rows) states.push_back(row_states(row));
    StateMatrix matrix = leaf_matrix(tree, states, {0, 1, 2, 3});
    const std::vector<int> order = tree.postorder();
    fitch_sets(tree, matrix, order);
    assign_states(tree, matrix, order);

    const std::vector<int> weights = homoplasy_weights(tree, matrix, 30);
    EXPECT_EQ(weights[0], 1 + 30);
    EXPECT_EQ(weights[1], 1 + 30 / 2);
    EXPECT_EQ(weights[2], 1);
    EXPECT_EQ(weights[3], 1);
}
