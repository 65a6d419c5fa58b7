#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/keldo_run.h"

using namespace keldo;

// Which tree the added files show: the optimised one with its supports by default, the built
// one with --no-optimize, byte for byte as before the optimised tree became the default.
namespace {

const std::string golden_dir = std::string(KELDO_SOURCE_DIR) + "/tests/golden/";

std::vector<std::string> with_options(std::vector<std::string> options) {
    for (const std::string& arg : example_files::run_args()) options.push_back(arg);
    return options;
}

}  // namespace

TEST(OptimizeOutputs, NoOptimizeKeepsTheBuiltTreesFilesByteForByte) {
    ScratchDir dir;
    const auto run = keldo_run::run_keldo(dir, with_options({"--no-optimize", "--newick", "--mutations", "--hsd", "--vcf",
                                                              "--haplogroups", "--samples"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.at("KELDO_tree.optimized.txt")));
    std::istringstream sums(read_whole_file(golden_dir + "no_optimize.sha256"));
    std::string digest, name;
    int files = 0;
    while (sums >> digest >> name) {
        ++files;
        EXPECT_EQ(keldo_run::output_of("sha256sum " + keldo_run::shell_quoted(dir.at(name))).substr(0, 64), digest) << name;
    }
    EXPECT_EQ(files, 5);  // KELDO_samples.tsv names its source by path: it is checked elsewhere
}

// A file that shows the tree asks for the optimised tree: its tree file is written beside,
// and the Newick file and the mutations table carry supports; the run's four files stay.
TEST(OptimizeOutputs, TreeFilesShowTheOptimisedTreeWithSupports) {
    ScratchDir dir;
    const auto run = keldo_run::run_keldo(dir, with_options({"--newick", "--mutations"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.at("KELDO_tree.optimized.txt")));
    EXPECT_TRUE(read_whole_file(dir.at("KELDO_tree.txt")) == read_whole_file(golden_dir + "KELDO_tree.txt"));
    EXPECT_NE(read_whole_file(dir.at("KELDO_tree.nwk")).find(",support="), std::string::npos);
    EXPECT_NE(read_whole_file(dir.at("KELDO_mutations.tsv")).find("\tsupport\n"), std::string::npos);
}

TEST(OptimizeOutputs, RejectsBadSupportsAndContradictions) {
    struct Case {
        std::vector<std::string> options;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--min-support", "1.5"}, "keldo: error: option \"--min-support\" needs a number from 0 to 1, not \"1.5\""},
        {{"--min-support", "x"}, "keldo: error: option \"--min-support\" needs a number from 0 to 1, not \"x\""},
        {{"--no-optimize", "--optimize"},
         "keldo: error: option \"--no-optimize\" cannot be combined with --optimize, --optimize-seconds or --min-support"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const auto run = keldo_run::run_keldo(dir, with_options(c.options));
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}
