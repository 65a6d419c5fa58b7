#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "formats/output_names.h"
#include "formats/reference_rows.h"
#include "formats/written_exports.h"
#include "formats/export_options.h"
#include "formats/node_profiles.h"
#include "formats/run_haplogroups.h"
#include "formats/writers.h"
#include "platform/error.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

// rCRS (H2a2a1) as root and reference; an inner node holds two samples one step below it in
// PhyloTree: "a" with 15314A (H2a2a1a) and "b" with 9299G (H2a2a1b) and N at 100-105.
RunTree rcrs_run() {
    RunTree t;
    t.root_row = rcrs_letters();
    t.reference = 2;
    t.root = 3;
    t.samples = {{"a", "a", "s.fasta"}, {"b", "b", "s.fasta"}, {"rCRS", "rCRS", "r.fasta"}, {"top", "top", "o.fasta"}};
    std::vector<RunMarker> b_markers{{9298, 'A', 'G'}};
    for (int column = 99; column < 105; ++column) b_markers.push_back({column, t.root_row[column], 'N'});
    t.nodes = {{-1, 3, "node0", 0, {}},
               {0, -1, "node1", 0, {}},
               {1, 0, "node2", 1, {{15313, 'G', 'A'}}},
               {1, 1, "node3", 1, b_markers},
               {0, 2, "node4", 0, {}}};
    t.node_of_input = {2, 3, 4, 0};
    return t;
}

}  // namespace

TEST(RunHaplogroups, SamplesAreCalledAndCladesNamed) {
    const RunTree tree = rcrs_run();
    RunProfiles profiles(tree);
    const RunHaplogroups run = classify_run(tree, profiles);
    ASSERT_EQ(run.by_input.size(), 4u);
    const struct {
        int input;
        const char* haplogroup;
        std::vector<std::string> missing_ranges;
    } calls[] = {{0, "H2a2a1a", {}}, {1, "H2a2a1b", {"100-105"}}, {2, "H2a2a1", {}}, {3, "H2a2a1", {}}};
    for (const auto& c : calls) {
        ASSERT_TRUE(run.by_input[c.input].has_value()) << c.input;
        const SampleHaplogroup& call = *run.by_input[c.input];
        EXPECT_EQ(call.haplogroup, c.haplogroup) << c.input;
        EXPECT_EQ(call.top_level, "H");
        EXPECT_DOUBLE_EQ(call.score, 1.0) << c.input;
        EXPECT_TRUE(call.missing.empty() && call.private_found.empty()) << c.input;
        EXPECT_EQ(call.missing_ranges, c.missing_ranges);
    }
    EXPECT_EQ(run.node_label, (std::vector<std::string>{"H2a2a1", "H2a2a1", "H2a2a1a", "H2a2a1b", "H2a2a1"}));
    EXPECT_EQ(run.node_top, (std::vector<std::string>(5, "H")));
    EXPECT_EQ(run.clade_samples, (std::vector<int>{4, 2, 1, 1, 1}));
    EXPECT_TRUE(run.split.empty());
    // The summary counts the samples, not the reference and the root.
    ASSERT_GE(run.summary.size(), 3u);
    EXPECT_EQ(run.summary[0], "haplogroups: 2 samples classified with PhyloTree 17");
    EXPECT_EQ(run.summary[1], "top-level haplogroups: H 2");
    EXPECT_EQ(run.summary[2], "score below 0.8: 0 samples");
}

TEST(RunHaplogroups, CallsReachTheExchangeFilesOnlyWhenSelected) {
    const RunTree tree = rcrs_run();
    ExportSelection plain;
    plain.newick = plain.mutations = plain.hsd = true;
    ExportSelection with_calls = plain;
    with_calls.haplogroups = true;

    EXPECT_EQ(written(tree, with_calls, haplogroups_file_name),
              "index\tsample\thaplogroup\ttop_level\tscore\tmissing\tprivate\tmissing_data\n"
              "0\ta\tH2a2a1a\tH\t1.0000\t\t\t\n"
              "1\tb\tH2a2a1b\tH\t1.0000\t\t\t100-105\n"
              "2\trCRS\tH2a2a1\tH\t1.0000\t\t\t\n"
              "3\ttop\tH2a2a1\tH\t1.0000\t\t\t\n");
    EXPECT_EQ(written(tree, with_calls, newick_file_name),
              "((a[&mutations={15314A}]:1,b[&mutations={9299G}]:1)node1[&haplogroup=\"H2a2a1\",haplogroup_samples=2]:0,"
              "rCRS:0,top:0)node0[&haplogroup=\"H2a2a1\",haplogroup_samples=4];\n");
    EXPECT_EQ(written(tree, plain, newick_file_name), "((a[&mutations={15314A}]:1,b[&mutations={9299G}]:1)node1:0,rCRS:0,top:0)node0;\n");

    const std::string hsd = written(tree, with_calls, hsd_file_name);
    EXPECT_NE(hsd.find("\nb\t1-99;106-16569\tH2a2a1b\t9299G\n"), std::string::npos) << hsd;
    EXPECT_NE(written(tree, plain, hsd_file_name).find("\nb\t1-99;106-16569\t?\t9299G\n"), std::string::npos);

    const std::string mutations = written(tree, with_calls, mutations_file_name);
    EXPECT_EQ(mutations.substr(0, mutations.find('\n')), "id\tname\trole\tmutations\tmissing\thaplogroup");
    EXPECT_NE(mutations.find("\nnode1\t\tinner\t\t\tH2a2a1\n"), std::string::npos) << mutations;
    EXPECT_NE(mutations.find("\nb\tb\tsample\t9299G\t100-105\tH2a2a1b\n"), std::string::npos) << mutations;
    EXPECT_EQ(written(tree, plain, mutations_file_name).find("haplogroup"), std::string::npos);
}

TEST(RunHaplogroups, ReferenceOfAnotherLengthIsAnError) {
    RunTree tree = rcrs_run();
    tree.root_row.resize(16000);
    for (RunNode& node : tree.nodes)
        std::erase_if(node.markers, [](const RunMarker& m) { return m.column >= 16000; });
    RunProfiles profiles(tree);
    try {
        classify_run(tree, profiles);
        FAIL() << "no error";
    } catch (const KeldoError& e) {
        EXPECT_NE(std::string(e.what()).find("reference \"rCRS\" has 16000"), std::string::npos) << e.what();
    }
}
