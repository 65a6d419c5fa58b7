#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/collapse_branches.h"
#include "formats/run_tree.h"
#include "formats/writers.h"

using namespace keldo;

namespace {

// Root sequence "root" above two inner nodes: node1 (support 0.95, change at 2) holds
// sample a and node2 (support 0.30, change at 4 and at 6) with samples b (which changes 4
// back) and c; the reference hangs from the root.
RunTree supported_run() {
    RunTree t;
    t.root_row = "ACGTACGTAC";
    t.reference = 3;
    t.root = 4;
    t.samples = {{"a", "a", ""}, {"b", "b", ""}, {"c", "c", ""}, {"ref", "ref", ""}, {"root", "root", ""}};
    t.nodes = {{-1, 4, "node0", 0, {}},
               {0, -1, "node1", 1, {{1, 'C', 'T'}}, 0.95},
               {1, 0, "node2", 1, {{8, 'A', 'G'}}},
               {1, -1, "node3", 2, {{3, 'T', 'C'}, {5, 'C', 'A'}}, 0.30},
               {3, 1, "node4", 1, {{3, 'C', 'T'}}},
               {3, 2, "node5", 1, {{9, 'C', 'G'}}},
               {0, 3, "node6", 0, {}}};
    t.node_of_input = {2, 4, 5, 6, 0};
    return t;
}

std::vector<std::string> sample_rows(const RunTree& t) {
    std::vector<std::string> rows;
    for (int node : t.node_of_input) rows.push_back(row_of(t, node));
    return rows;
}

}  // namespace

// The Newick comment and the node rows of the mutations table carry the supports; a tree
// without supports is written as before (no support column).
TEST(BranchSupports, WrittenBesideTheMutations) {
    const RunTree t = supported_run();
    std::ostringstream newick, table;
    write_newick(t, newick);
    write_mutations_tsv(t, table);
    EXPECT_NE(newick.str().find(")node1[&mutations={2T},support=0.95]:1"), std::string::npos) << newick.str();
    EXPECT_NE(newick.str().find(")node3[&mutations={4C,6A},support=0.30]:2"), std::string::npos) << newick.str();
    EXPECT_NE(table.str().find("id\tname\trole\tmutations\tmissing\tsupport\n"), std::string::npos) << table.str();
    EXPECT_NE(table.str().find("node1\t\tinner\t2T\t\t0.95\n"), std::string::npos) << table.str();
    EXPECT_NE(table.str().find("a\ta\tsample\t2T 9G\t\t\n"), std::string::npos) << table.str();

    RunTree plain = t;
    for (RunNode& node : plain.nodes) node.support = -1;
    std::ostringstream plain_table;
    write_mutations_tsv(plain, plain_table);
    EXPECT_EQ(plain_table.str().find("support"), std::string::npos);
}

// Collapsing a weak branch hangs its children from the node above with its changes before
// their own (a column changed back drops out); every sequence keeps its row, ids are
// renumbered in pre-order, and strong branches stay.
TEST(BranchSupports, CollapsingKeepsEveryRow) {
    const RunTree t = supported_run();
    const RunTree collapsed = collapse_weak_branches(t, 0.5);

    ASSERT_EQ(collapsed.nodes.size(), t.nodes.size() - 1);
    EXPECT_EQ(sample_rows(collapsed), sample_rows(t));
    EXPECT_EQ(collapsed.nodes[3].input, 1);
    EXPECT_EQ(collapsed.nodes[3].parent, 1);
    EXPECT_EQ(collapsed.nodes[3].id, "node3");
    EXPECT_EQ(collapsed.nodes[3].markers.size(), 1u);  // 4 changed back; 6 stays
    EXPECT_EQ(collapsed.nodes[3].events, 1);
    EXPECT_EQ(collapsed.nodes[4].markers.size(), 3u);
    EXPECT_EQ(collapsed.nodes[4].events, 3);
    EXPECT_DOUBLE_EQ(collapsed.nodes[1].support, 0.95);

    EXPECT_EQ(collapse_weak_branches(t, 0.3).nodes.size(), t.nodes.size());
    EXPECT_EQ(collapse_weak_branches(t, 0.96).nodes.size(), t.nodes.size() - 2);
}
