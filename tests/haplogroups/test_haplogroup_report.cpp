#include <gtest/gtest.h>

#include <sstream>

#include "support/hand_phylotree.h"
#include "haplogroups/haplogroup_report.h"

using namespace keldo;

namespace {

std::vector<HaplogroupCall> two_calls(const Phylotree& tree) {
    return {{*tree.find("A1"), 0.91666, {"40T"}, {"70A", "99T"}}, {*tree.find("B"), 0.5, {}, {}}};
}

}  // namespace

TEST(HaplogroupReport, TableHasOneLinePerSample) {
    const Phylotree tree = hand_phylotree();
    std::ostringstream out;
    write_haplogroup_table(out, tree, {"S1", "S2"}, two_calls(tree));
    EXPECT_EQ(out.str(),
              "index\tsample\thaplogroup\ttop_level\tscore\tmissing\tprivate\n"
              "0\tS1\tA1\tA\t0.9167\t40T\t70A 99T\n"
              "1\tS2\tB\tB\t0.5000\t\t\n");
}

TEST(HaplogroupReport, SummaryCountsTopLevelsLowScoresAndSplits) {
    const Phylotree tree = hand_phylotree();
    std::vector<HaplogroupCall> calls = two_calls(tree);
    calls.push_back({*tree.find("A1a"), 1.0, {}, {}});
    const std::vector<std::string> lines =
        haplogroup_summary(tree, {"S1", "S2", "S3"}, calls, {{*tree.find("A1"), 3, 2}});
    EXPECT_EQ(lines, (std::vector<std::string>{"haplogroups: 3 samples classified with PhyloTree 17",
                                               "top-level haplogroups: A 2, B 1",
                                               "score below 0.8: 1 samples: S2 B (0.5000)",
                                               "split over several clades: 1 haplogroups: A1 (3 samples in 2 clades)"}));
}
