#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/output_names.h"
#include "support/keldo_run.h"

using namespace keldo;

// --no-alignment-files leaves the loci table and the aligned FASTA file out of a run; the
// files it writes are the plain run's, byte for byte.
namespace {

const std::string examples = std::string(KELDO_SOURCE_DIR) + "/examples/";

std::vector<std::string> run_args(std::vector<std::string> options) {
    for (const char* file : {"global-genbank-45.fasta", "rCRS.fasta", "RSRS.fasta"}) options.push_back(examples + file);
    options.insert(options.end() - 3, "f");
    return options;
}

std::string console_without_time(const std::string& out) { return out.substr(0, out.find("\nRunning time = ")); }

TEST(AlignmentFilesOption, LeavesOutTheTwoWideFilesOnly) {
    ScratchDir plain;
    const auto expected = keldo_run::run_keldo(plain, run_args({"-q"}));
    ASSERT_EQ(expected.status, 0) << expected.err;
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> added;  // files written besides the tree file and the dendrogram
    } cases[] = {
        {{"-q", "--no-alignment-files"}, {}},
        {{"--no-alignment-files", "-q", "--threads", "1"}, {}},
        {{"-q", "--samples", "--no-alignment-files"}, {"KELDO_samples.tsv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        ScratchDir dir;
        const auto run = keldo_run::run_keldo(dir, run_args(c.options));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(console_without_time(run.out), console_without_time(expected.out));
        for (const char* name : {tree_file_name, dendrogram_file_name})
            EXPECT_TRUE(read_whole_file(dir.at(name)) == read_whole_file(plain.at(name))) << name << " differs";
        std::vector<std::string> written, wanted = {tree_file_name, dendrogram_file_name};
        wanted.insert(wanted.end(), c.added.begin(), c.added.end());
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) written.push_back(entry.path().filename().string());
        std::sort(written.begin(), written.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(written, wanted);
    }
}

// keldo-tree takes the option too, re-exporting a saved tree and adding genomes to it.
TEST(AlignmentFilesOption, KeldoTreeLeavesOutTheTwoWideFiles) {
    ScratchDir built;
    const auto run = keldo_run::run_keldo(built, run_args({"-q"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string tree = built.at(tree_file_name);
    const std::vector<std::string> adds = {"--add", examples + "rCRS.fasta"};
    for (const bool adding : {false, true}) {
        SCOPED_TRACE(adding ? "--add" : "re-export");
        ScratchDir full, narrow;
        std::vector<std::string> args = adding ? adds : std::vector<std::string>{};
        args.push_back(tree);
        std::vector<std::string> narrow_args = args;
        narrow_args.insert(narrow_args.begin(), "--no-alignment-files");
        args.push_back(full.path().string());
        narrow_args.push_back(narrow.path().string());
        for (auto* pair : {&args, &narrow_args}) {
            const auto r = keldo_run::run_shell(full, keldo_run::program_command(KELDO_TREE_BINARY, *pair) + " </dev/null");
            ASSERT_EQ(r.status, 0) << r.err;
        }
        for (const char* name : {tree_file_name, dendrogram_file_name})
            EXPECT_TRUE(read_whole_file(narrow.at(name)) == read_whole_file(full.at(name))) << name << " differs";
        for (const char* name : {loci_file_name, alignment_file_name}) {
            EXPECT_TRUE(std::filesystem::exists(full.at(name))) << name;
            EXPECT_FALSE(std::filesystem::exists(narrow.at(name))) << name;
        }
    }
}

}  // namespace
