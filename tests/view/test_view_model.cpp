#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tree/familytree.h"
#include "view/familytree_view.h"
#include "view/view_model.h"

namespace {

TreeView with_parents(const std::vector<int>& parents) {
    TreeView view;
    for (int parent : parents) {
        view.nodes.emplace_back();
        view.nodes.back().parent = parent;
    }
    return view;
}

TEST(TreeViewModel, AcceptsOnlyPreOrderWithTheRootFirst) {
    const struct {
        std::vector<int> parents;
        bool valid;
    } cases[] = {
        {{}, true},
        {{-1}, true},
        {{-1, 0, 1, 1, 0, 4}, true},
        {{-1, 0, 0, 1}, false},   // node 1's subtree resumes after its sibling
        {{-1, -1}, false},        // two roots
        {{0}, false},             // the root has a parent
        {{-1, 2, 0}, false},      // parent after its child
        {{-1, 7}, false},         // parent out of range
    };
    for (const auto& c : cases) {
        const TreeView view = with_parents(c.parents);
        if (c.valid) {
            EXPECT_NO_THROW(check_tree_view(view)) << ::testing::PrintToString(c.parents);
        } else {
            EXPECT_THROW(check_tree_view(view), std::logic_error) << ::testing::PrintToString(c.parents);
        }
    }
}

// The adapter keeps every sample once, as a leaf; keeps every mutation event on the path to
// each sample (merging empty inner nodes and hanging inner samples at length 0 change no
// distance); and lists each branch's mutations as the dendrogram does.
TEST(TreeViewModel, FamilytreeAdapterKeepsSamplesDistancesAndMutations) {
    auto tree = std::make_unique<familytree>();
    tree->load_tree((std::string(KELDO_SOURCE_DIR) + "/tests/golden/KELDO_tree.txt").c_str());
    tree->SetCRS(tree->nseq - 2);
    const TreeView view = view_from_familytree(*tree);
    ASSERT_NO_THROW(check_tree_view(view));
    const auto children = children_of(view);

    std::map<std::string, int> distance_in_view;
    std::vector<int> distance(view.nodes.size(), 0);
    for (size_t i = 0; i < view.nodes.size(); ++i) {
        const ViewNode& node = view.nodes[i];
        if (i > 0) distance[i] = distance[node.parent] + node.length;
        EXPECT_EQ(node.is_sample, children[i].empty()) << "node " << i;
        EXPECT_LE(node.mutations.size(), static_cast<size_t>(node.length)) << "node " << i;
        EXPECT_TRUE(node.is_sample || i == 0 || node.length > 0) << "empty inner node " << i << " kept";
        if (node.is_sample) {
            EXPECT_TRUE(distance_in_view.emplace(node.name, distance[i]).second) << node.name << " twice";
        }
    }
    ASSERT_EQ(distance_in_view.size(), static_cast<size_t>(tree->nseq));
    for (int id = 0; id < tree->nseq; ++id) {
        int events = 0;
        for (const phylonode* n = tree->seq_nodes[id]; n != tree->top.lchild; n = n->parent) events += n->nmut;
        EXPECT_EQ(distance_in_view[std::to_string(id)], events) << "sample " << id;
    }
    // Sample 45 (the reference) sits on a branch whose dendrogram line starts "263 GA, ...".
    const auto& reference = view.nodes[std::find_if(view.nodes.begin(), view.nodes.end(),
                                                    [](const ViewNode& n) { return n.name == "45"; }) -
                                       view.nodes.begin()];
    ASSERT_GE(reference.mutations.size(), 2u);
    EXPECT_EQ(reference.mutations[0], "263 GA");
    EXPECT_EQ(reference.mutations[1], "310.1-310.1 1 bp deletion");
}

}  // namespace
