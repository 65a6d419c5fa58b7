#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formats/node_profiles.h"
#include "view/example_view.h"
#include "view/run_view.h"

using namespace keldo;

namespace {

// A run of ten reference positions (ACGTACGTAC). Inputs: s0, s1, rCRS (reference), RSRS
// (root), s4, s5. Tree, with each branch's changes:
//   node0 RSRS (2T)
//     node1 inner: 2C             node_label H
//       node2 rCRS
//       node3 inner, no change    H (merged: same clade)
//         node4 s0: 5G            H1 (a sample: its call is in its details)
//         node5 s1: 8 unknown     H
//     node6 inner, no change      L3 (a clade of its own)
//       node7 s4: 9T              L3
//         node8 s5: 1G            L3
RunTree small_run() {
    RunTree run;
    run.root_row = "ATGTACGTAC";
    for (int c = 0; c < 10; ++c) run.ref_pos.push_back(c + 1);
    run.ref_ins.assign(10, 0);
    run.reference = 2;
    run.root = 3;
    for (const char* name : {"s0", "s1", "rCRS", "RSRS", "s4", "s5"}) run.samples.push_back({name, name, "small.fasta"});
    const struct {
        int parent;
        int input;
        std::vector<RunMarker> markers;
    } nodes[] = {{-1, 3, {}},          {0, -1, {{1, 'T', 'C'}}}, {1, 2, {}}, {1, -1, {}},
                 {3, 0, {{4, 'A', 'G'}}}, {3, 1, {{7, 'T', 'N'}}}, {0, -1, {}}, {6, 4, {{8, 'A', 'T'}}},
                 {7, 5, {{0, 'A', 'G'}}}};
    for (const auto& n : nodes) {
        const int index = static_cast<int>(run.nodes.size());
        run.nodes.push_back({n.parent, n.input, "node" + std::to_string(index), static_cast<int>(n.markers.size()), n.markers});
    }
    run.node_of_input.assign(6, -1);
    for (int i = 0; i < static_cast<int>(run.nodes.size()); ++i)
        if (run.nodes[i].input >= 0) run.node_of_input[run.nodes[i].input] = i;
    return run;
}

RunHaplogroups small_haplogroups() {
    RunHaplogroups h;
    h.node_label = {"L1'2'3'4'5'6", "H", "H", "H", "H1", "H", "L3", "L3", "L3"};
    h.node_top = {"", "H", "H", "H", "H", "H", "L3", "L3", "L3"};
    h.by_input.resize(6);
    h.by_input[0] = SampleHaplogroup{"H1", "H", 0.91, {}, {"152C"}, {}};
    h.by_input[5] = SampleHaplogroup{"L3", "L3", 0.75, {"769A"}, {"1G", "9T"}, {}};
    return h;
}

// One line per view node: parent, name (leaves), length, changes, label, colour group.
std::vector<std::string> rows_of(const TreeView& view) {
    std::vector<std::string> rows;
    for (const ViewNode& node : view.nodes) {
        std::string row = std::to_string(node.parent) + "|" + node.name + "|" + std::to_string(node.length) + "|";
        for (const std::string& m : node.mutations) row += m + " ";
        rows.push_back(row + "|" + node.haplogroup + "|" + node.top_haplogroup);
    }
    return rows;
}

// Labels stand where a clade starts; an empty branch stays only when it starts a clade; a
// sequence at a branching point hangs below it at length 0; changes in PhyloTree notation.
TEST(RunView, ShapesLabelsAndChangesOfASmallRun) {
    const RunTree run = small_run();
    RunProfiles profiles(run);
    const RunHaplogroups haplogroups = small_haplogroups();
    const struct {
        const RunHaplogroups* haplogroups;
        std::vector<std::string> rows;
    } cases[] = {
        {&haplogroups,
         {"-1||0||L1'2'3'4'5'6|", "0|RSRS|0|||", "0||1|2C |H|H", "2|rCRS|0|||H", "2|s0|1|5G ||H", "2|s1|1|||H",
          "0||0||L3|L3", "6||1|9T ||L3", "7|s4|0|||L3", "7|s5|1|1G ||L3"}},
        {nullptr,
         {"-1||0|||", "0|RSRS|0|||", "0||1|2C ||", "2|rCRS|0|||", "2|s0|1|5G ||", "2|s1|1|||", "0||1|9T ||",
          "6|s4|0|||", "6|s5|1|1G ||"}},
    };
    for (const auto& c : cases) {
        const TreeView view = view_from_run(run, profiles, c.haplogroups);
        EXPECT_NO_THROW(check_tree_view(view));
        EXPECT_EQ(rows_of(view), c.rows) << (c.haplogroups ? "with" : "without") << " haplogroups";
    }
}

// A sample's details: the classifier's call where there is one, missing ranges always.
TEST(RunView, SampleDetailsCarryTheCallAndMissingRanges) {
    const RunTree run = small_run();
    RunProfiles profiles(run);
    const RunHaplogroups haplogroups = small_haplogroups();
    for (const RunHaplogroups* h : {&haplogroups, static_cast<const RunHaplogroups*>(nullptr)}) {
        std::map<std::string, SampleDetails> details;
        for (const ViewNode& node : view_from_run(run, profiles, h).nodes) {
            EXPECT_EQ(node.is_sample, node.details.has_value()) << node.name;
            if (node.details) details[node.name] = *node.details;
        }
        ASSERT_EQ(details.size(), 6u);
        EXPECT_EQ(details["s1"].missing_ranges, std::vector<std::string>{"8"});
        EXPECT_TRUE(details["s4"].missing_ranges.empty());
        EXPECT_EQ(details["s0"].haplogroup, h ? "H1" : "");
        EXPECT_EQ(details["s0"].score.has_value(), h != nullptr);
        const std::vector<std::string> private_of_s5 = h ? std::vector<std::string>{"1G", "9T"} : std::vector<std::string>{};
        EXPECT_EQ(details["s5"].private_mutations, private_of_s5);
        EXPECT_EQ(details["s4"].haplogroup, "");  // not classified
    }
}

// The example: every sequence once, by name, at the same number of mutation events from the
// root as in the run; the reference's branch lists the changes towards the rCRS.
TEST(RunView, ExampleKeepsNamesAndDistances) {
    const RunTree run = example_run_tree();
    const TreeView view = example_view();
    ASSERT_NO_THROW(check_tree_view(view));
    const auto children = children_of(view);
    std::vector<int> distance(view.nodes.size(), 0);
    std::map<std::string, int> distance_of_sample;
    for (size_t i = 0; i < view.nodes.size(); ++i) {
        const ViewNode& node = view.nodes[i];
        if (i > 0) distance[i] = distance[node.parent] + node.length;
        EXPECT_EQ(node.is_sample, children[i].empty()) << "node " << i;
        if (node.is_sample) {
            EXPECT_TRUE(distance_of_sample.emplace(node.name, distance[i]).second) << node.name << " twice";
        }
    }
    ASSERT_EQ(distance_of_sample.size(), run.samples.size());
    for (size_t input = 0; input < run.samples.size(); ++input) {
        int events = 0;
        for (int n = run.node_of_input[input]; n > 0; n = run.nodes[n].parent) events += run.nodes[n].events;
        EXPECT_EQ(distance_of_sample[run.samples[input].name], events) << run.samples[input].name;
    }
    EXPECT_EQ(distance_of_sample.count("KM986608.1"), 1u);
    for (const ViewNode& node : view.nodes)
        if (node.name == "rCRS") {
            ASSERT_FALSE(node.mutations.empty());
            EXPECT_EQ(node.mutations.front(), "263A");
        }
}

}  // namespace
