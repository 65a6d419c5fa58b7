#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/keldo_run.h"

using namespace keldo;

// The picture options on keldo's command line: which files they add, and the row limit's
// refusals. The pictures' content is tested in tests/view.
namespace {

const std::string examples = std::string(KELDO_SOURCE_DIR) + "/examples/";

// A run of three sequences: the rCRS as the one sample, then the reference and the root.
std::vector<std::string> small_run(std::vector<std::string> options) {
    for (const char* arg : {"f", "rCRS.fasta", "rCRS.fasta", "RSRS.fasta"})
        options.push_back(std::string(arg) == "f" ? arg : examples + arg);
    return options;
}

TEST(PictureOptions, EachOptionAddsItsFiles) {
    const struct {
        std::vector<std::string> options;
        bool html;
        bool svg;
        bool auspice;
    } cases[] = {
        {{}, false, false, false},
        {{"--html"}, true, false, false},
        {{"--svg"}, false, true, false},
        {{"--svg-collapse", "40"}, false, true, false},
        {{"--svg-collapse", "99999999999"}, false, true, false},  // beyond any tree: nothing collapses
        {{"--svg-time"}, false, true, false},  // dates the clades too: KELDO_clades.tsv
        {{"--auspice"}, false, false, true},
        {{"--all-outputs"}, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        ScratchDir dir;
        const auto run = keldo_run::run_keldo(dir, small_run(c.options));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(std::filesystem::exists(dir.at("KELDO_tree.html")), c.html);
        EXPECT_EQ(std::filesystem::exists(dir.at("KELDO_tree.svg")), c.svg);
        EXPECT_EQ(std::filesystem::exists(dir.at("KELDO_auspice.json")), c.auspice);
        if (c.options == std::vector<std::string>{"--svg-time"}) {
            EXPECT_TRUE(std::filesystem::exists(dir.at("KELDO_clades.tsv")));
            EXPECT_NE(read_whole_file(dir.at("KELDO_tree.svg")).find(">thousand years ago</text>"), std::string::npos);
        }
        for (const char* name : keldo_run::output_files) EXPECT_TRUE(std::filesystem::exists(dir.at(name))) << name;
    }
}

// Haplogroups are read in rCRS positions: with a reference of another length, the options
// that classify are refused before any sequence is aligned, and nothing is written.
TEST(PictureOptions, ReferenceOfAnotherLengthIsRefusedBeforeAnyWork) {
    ScratchDir dir;
    const std::string rcrs = read_whole_file(examples + "rCRS.fasta");
    const std::string body = rcrs.substr(rcrs.find('\n'));
    dir.write("short.fasta", ">short_reference" + body.substr(0, body.size() - 200));
    const std::string letters = std::to_string(16569 - 200 + static_cast<int>(std::count(rcrs.end() - 200, rcrs.end(), '\n')));
    const struct {
        std::vector<std::string> options;
        std::string needed_by;
    } cases[] = {
        {{"--html"}, "--html"}, {{"--svg"}, "--svg"}, {{"--haplogroups", "--samples"}, "--haplogroups"},
        {{"--all-outputs"}, "--haplogroups, --html and --svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needed_by);
        std::vector<std::string> args = c.options;
        for (const std::string& arg : std::vector<std::string>{"f", examples + "rCRS.fasta", dir.at("short.fasta"), examples + "RSRS.fasta"})
            args.push_back(arg);
        const auto run = keldo_run::run_keldo(dir, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "keldo: error: haplogroups (for " + c.needed_by +
                               ") need rCRS (16569 bases) as the reference; reference \"short_reference\" has " + letters + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.at("KELDO_tree.txt")));
    }
    // The files that need no haplogroups are written with any reference.
    std::vector<std::string> args = {"--vcf", "f", examples + "rCRS.fasta", dir.at("short.fasta"), examples + "RSRS.fasta"};
    EXPECT_EQ(keldo_run::run_keldo(dir, args).status, 0);
}

// The pictures are titled by where the samples came from: the file in mode f, the folder in
// mode d, even when the folder holds one file.
TEST(PictureOptions, TitleNamesTheSourceFileOrFolder) {
    const struct {
        std::vector<std::string> source;
        const char* title;
    } cases[] = {{{"f", "samples/one.fasta"}, ">one</text>"}, {{"d", "samples"}, ">samples</text>"},
                 {{"d", "samples/"}, ">samples</text>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source[1]);
        ScratchDir dir;
        std::filesystem::create_directory(dir.path() / "samples");
        std::filesystem::copy_file(examples + "rCRS.fasta", dir.path() / "samples" / "one.fasta");
        std::vector<std::string> args = {"--svg"};
        args.insert(args.end(), c.source.begin(), c.source.end());
        for (const char* end : {"rCRS.fasta", "RSRS.fasta"}) args.push_back(examples + end);
        const auto run = keldo_run::run_keldo(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(read_whole_file(dir.at("KELDO_tree.svg")).find(c.title), std::string::npos);
    }
}

TEST(PictureOptions, RowLimitMustBeAPositiveWholeNumber) {
    for (const char* value : {"0", "-3", "12x", ""}) {
        ScratchDir dir;
        const auto run = keldo_run::run_keldo(dir, small_run({"--svg-collapse", value}));
        EXPECT_EQ(run.status, 2) << value;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                  std::string("keldo: error: option \"--svg-collapse\" needs a number of rows, 1 or more, not \"") + value + "\"");
        EXPECT_FALSE(std::filesystem::exists(dir.at("KELDO_tree.txt")));
    }
}

}  // namespace
