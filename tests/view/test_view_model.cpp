#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "view/view_model.h"

using namespace keldo;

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

}  // namespace
