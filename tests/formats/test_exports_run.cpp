#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/keldo_run.h"
#include "support/python.h"

using namespace keldo;

// The bundled example run with every exchange file: the run's own files stay as pinned, the
// Newick file reads in dendropy (and ete3) with every name once and branch mutations that add up to
// each sample's profile, bcftools accepts the VCF, and keldo-tree with the samples table
// writes the same exchange files again from the tree file.
TEST(ExportsRun, ExampleRunWritesConsistentExchangeFiles) {
    using keldo_run::command_works;
    using keldo_run::output_of;
    using keldo_run::shell_quoted;
    const std::string source_dir = KELDO_SOURCE_DIR;
    ScratchDir dir;
    // The inputs by relative paths, so that the sources in KELDO_samples.tsv match the golden.
    std::filesystem::create_directory_symlink(example_files::folder, dir.path() / "examples");
    const std::vector<std::string> args = {"--all-outputs", "f", "examples/global-genbank-45.fasta", "examples/rCRS.fasta",
                                           "examples/RSRS.fasta"};
    const auto run = keldo_run::run_keldo(dir, args);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"KELDO_tree.txt", "KELDO_dendrogram.txt"})
        EXPECT_TRUE(read_whole_file(dir.at(name)) == read_whole_file(source_dir + "/tests/golden/" + name)) << name;
    // The exchange files as pinned: written by tests/golden/update_exports.sh, which is run
    // again (and its difference read) after a change meant to alter one of them.
    for (const char* name : {"KELDO_samples.tsv", "KELDO_tree.nwk", "KELDO_mutations.tsv", "KELDO_haplogrep.hsd", "KELDO.vcf",
                             "KELDO_haplogroups.tsv"})
        EXPECT_TRUE(read_whole_file(dir.at(name)) == read_whole_file(source_dir + "/tests/golden/exports/" + name))
            << name << " differs from tests/golden/exports/" << name
            << " (after an intended change: tests/golden/update_exports.sh <keldo binary>)";
    const std::string samples = read_whole_file(dir.at("KELDO_samples.tsv"));
    EXPECT_EQ(std::count(samples.begin(), samples.end(), '\n'), 48);
    EXPECT_NE(samples.find("45\trCRS\t"), std::string::npos);
    EXPECT_NE(samples.find("\treference\t"), std::string::npos);

    // The Auspice dataset and the page show the clades' ages as KELDO_clades.tsv lists them.
    const std::string clades = read_whole_file(dir.at("KELDO_clades.tsv"));
    const std::string auspice = read_whole_file(dir.at("KELDO_auspice.json"));
    const std::regex age("\"age\":\\{\"value\":(\\d+),\"confidence\":\\[(\\d+),(\\d+)\\]\\}");
    int dated = 0;
    for (auto it = std::sregex_iterator(auspice.begin(), auspice.end(), age); it != std::sregex_iterator(); ++it, ++dated)
        EXPECT_NE(clades.find('\t' + (*it)[1].str() + '\t' + (*it)[2].str() + '\t' + (*it)[3].str() + '\n'), std::string::npos)
            << (*it)[0];
    EXPECT_GT(dated, 0);
    EXPECT_NE(read_whole_file(dir.at("KELDO_tree.html")).find("\"a\":["), std::string::npos);

    std::string not_checked;
    if (const std::string dendropy = python::with_module("dendropy"); dendropy.empty()) {
        not_checked += "the Newick file (no Python with dendropy) ";
    } else {
        const std::string check = dendropy + " " + shell_quoted(source_dir + "/tests/formats/newick_sums.py") + " " +
                                  shell_quoted(dir.at("KELDO_tree.nwk")) + " " + shell_quoted(dir.at("KELDO_mutations.tsv")) + " " +
                                  shell_quoted(example_files::reference);
        EXPECT_EQ(output_of(check), "OK\n");
    }
    if (const std::string ete3 = python::with_module("ete3"); ete3.empty()) {
        not_checked += "the Newick file in ete3 (no Python with ete3) ";
    } else {
        EXPECT_EQ(output_of(ete3 + " " + shell_quoted(source_dir + "/tests/formats/newick_names.py") + " ete3 " +
                            shell_quoted(dir.at("KELDO_tree.nwk")) + " " + shell_quoted(dir.at("KELDO_samples.tsv"))),
                  "OK\n");
    }
    if (!command_works("bcftools --version")) {
        not_checked += "the VCF (no bcftools) ";
    } else {
        EXPECT_TRUE(command_works("bcftools view " + shell_quoted(dir.at("KELDO.vcf"))));
        const std::string reference = dir.at("chrM.fasta");
        ASSERT_TRUE(command_works("sed '1s/.*/>chrM/' " + shell_quoted(example_files::reference) + " > " + shell_quoted(reference)));
        EXPECT_TRUE(command_works("bcftools norm --check-ref e -f " + shell_quoted(reference) + " " + shell_quoted(dir.at("KELDO.vcf"))));
    }

    const std::string tree_tool = std::filesystem::path(KELDO_BINARY).parent_path() / "keldo-tree";
    const std::string again = dir.at("again");
    ASSERT_TRUE(command_works(shell_quoted(tree_tool) + " --all-outputs --names " + shell_quoted(dir.at("KELDO_samples.tsv")) + " " +
                              shell_quoted(dir.at("KELDO_tree.txt")) + " " + shell_quoted(again)));
    for (const char* name : {"KELDO_tree.nwk", "KELDO_mutations.tsv", "KELDO_haplogrep.hsd", "KELDO.vcf", "KELDO_tree.html",
                             "KELDO_tree.svg", "KELDO_auspice.json"})
        EXPECT_TRUE(read_whole_file(dir.at(name)) == read_whole_file(again + "/" + name)) << name;
    if (!not_checked.empty()) GTEST_SKIP() << "not checked here: " << not_checked;
}
