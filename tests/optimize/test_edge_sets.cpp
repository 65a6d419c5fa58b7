#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "optimize/edge_sets.h"
#include "optimize/fitch.h"
#include "optimize/row_differences.h"
#include "support/random_parsimony_tree.h"

using namespace keldo;

using namespace parsimony;

namespace {

bool inside(const ParsimonyTree& tree, int node, int top) {
    for (; node > 0; node = tree.parent[node])
        if (node == top) return true;
    return false;
}

// Moves the subtree of `pruned` onto the branch above `target`.
void move(ParsimonyTree& tree, int pruned, int target) {
    const int p = tree.parent[pruned];
    tree.replace_child(tree.parent[p], p, tree.sibling(pruned));
    tree.replace_child(tree.parent[target], target, p);
    if (tree.left[p] == pruned) tree.right[p] = target;
    else tree.left[p] = target;
    tree.parent[target] = p;
}

int sibling_or_none(const ParsimonyTree& tree, int node) {
    return tree.parent[node] > 0 ? tree.sibling(node) : -1;
}

void expect_same(const EdgeSets& kept, const EdgeSets& fresh, const std::vector<int>& order, int width) {
    for (int node : order) {
        SCOPED_TRACE(node);
        for (int k = 0; k < width; ++k) {
            ASSERT_EQ(kept.up.get(node, k), fresh.up.get(node, k)) << "up, column " << k;
            ASSERT_EQ(kept.edge(node, k), fresh.edge(node, k)) << "edge, column " << k;
        }
        ASSERT_EQ(kept.changes[node], fresh.changes[node]);
    }
}

}  // namespace

// After random rearrangements, sets refreshed only where the down sets changed (found here by
// comparing two whole Fitch passes) and around the rewired nodes equal sets computed anew.
TEST(EdgeSets, RefreshAfterMoveEqualsFullRecompute) {
    std::mt19937 random(29);
    const char letters[] = "ACGT-N";
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        const int leaves = 4 + trial;
        const int width = 9;
        std::vector<std::vector<StateSet>> states(leaves, std::vector<StateSet>(width, state_of('A')));
        for (auto& row : states)
            for (StateSet& cell : row)
                if (random() % 3 == 0) cell = RowDifferences::search_state(letters[random() % 6]);
        ParsimonyTree tree = random_parsimony_tree(leaves, random);
        std::vector<int> columns(width);
        for (int k = 0; k < width; ++k) columns[k] = k;
        StateMatrix down = leaf_matrix(tree, states, columns);
        fitch_sets(tree, down, tree.postorder());
        EdgeSets kept(tree, down);
        for (int step = 0; step < 10; ++step) {
            const int pruned = 1 + static_cast<int>(random() % (tree.size() - 1));
            const int target = 1 + static_cast<int>(random() % (tree.size() - 1));
            const int p = tree.parent[pruned];
            if (p <= 0 || inside(tree, target, pruned) || target == p || target == tree.sibling(pruned)) continue;
            const StateMatrix before = down;
            const std::vector<int> parents = tree.parent;
            std::vector<int> siblings(tree.size());
            for (int node = 1; node < tree.size(); ++node) siblings[node] = sibling_or_none(tree, node);

            move(tree, pruned, target);
            const std::vector<int> order = tree.postorder();
            fitch_sets(tree, down, order);
            TreeChanges changes(tree.size());
            for (int node = 1; node < tree.size(); ++node) {
                for (int k = 0; k < width; ++k)
                    if (down.of(node)[k] != before.of(node)[k]) changes.add_down(node, k);
                if (tree.parent[node] != parents[node] || sibling_or_none(tree, node) != siblings[node])
                    changes.rewired.push_back(node);
            }
            kept.refresh_after(changes);
            const EdgeSets fresh(tree, down);
            expect_same(kept, fresh, order, width);
        }
    }
}
