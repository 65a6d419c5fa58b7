// keldo-tree --add through the executables: a tree built from part of the example grows by
// the rest; old samples keep their indices, new genomes take the next ones, the reference
// and the root stay last; duplicates are reported; bad input replaces no file; a tree built
// from another reference is refused; the files do not depend on the number of threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/fasta_records.h"
#include "support/keldo_run.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

using keldo_run::KeldoRun;

KeldoRun run_keldo_tree(const ScratchDir& dir, const std::vector<std::string>& args) {
    return keldo_run::run_shell(dir, keldo_run::program_command(KELDO_TREE_BINARY, args) + " </dev/null");
}

struct SavedTree {
    ScratchDir dir;
    std::vector<FastaRecord> genomes = read_fasta_file(example_files::genomes);
    static constexpr int kept = 40;

    SavedTree() {
        dir.write("base.fasta", fasta_text({genomes.begin(), genomes.begin() + kept}));
        const KeldoRun run = keldo_run::run_keldo(
            dir, {"-q", "--samples", "f", dir.at("base.fasta"), example_files::reference, example_files::root});
        EXPECT_EQ(run.status, 0) << run.err;
    }
};

TEST(AddGenomes, NewGenomesTakeTheNextIndicesAndOldOnesKeepTheirs) {
    SavedTree saved;
    std::vector<FastaRecord> added(saved.genomes.begin() + SavedTree::kept, saved.genomes.end());
    added.push_back({">copy_of_3", saved.genomes[3].text});
    saved.dir.write("new.fasta", fasta_text(added));
    const KeldoRun run = run_keldo_tree(saved.dir, {"--add", "new.fasta", "--names", "KELDO_samples.tsv", "--samples",
                                                    "KELDO_tree.txt", "grown"});
    ASSERT_EQ(run.status, 0) << run.err;
    const int copy = SavedTree::kept + static_cast<int>(added.size()) - 1;
    EXPECT_NE(run.out.find("Sequence " + std::to_string(copy) + " (>copy_of_3) is identical to sequence 3"), std::string::npos)
        << run.out;

    std::vector<FastaRecord> expected(saved.genomes.begin(), saved.genomes.begin() + SavedTree::kept);
    expected.insert(expected.end(), added.begin(), added.end());
    expected.push_back(read_fasta_file(example_files::reference)[0]);
    expected.push_back(read_fasta_file(example_files::root)[0]);
    const std::vector<FastaRecord> rows = read_fasta_file(saved.dir.at("grown/KELDO_Alignment.txt"));
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(without_gaps(rows[i].text), expected[i].text) << "sequence " << i;

    const std::string samples = read_whole_file(saved.dir / "grown/KELDO_samples.tsv");
    EXPECT_NE(samples.find("\n" + std::to_string(copy) + "\tcopy_of_3\t"), std::string::npos) << samples;
    EXPECT_NE(samples.find("\n" + std::to_string(copy + 1) + "\trCRS\t"), std::string::npos) << samples;

    // The grown tree is a tree file like any other.
    EXPECT_EQ(run_keldo_tree(saved.dir, {"grown/KELDO_tree.txt", "again"}).status, 0);
}

TEST(AddGenomes, BadInputEndsWithOneErrorAndReplacesNothing) {
    SavedTree saved;
    std::filesystem::create_directory(saved.dir / "grown");
    saved.dir.write("grown/KELDO_tree.txt", "earlier");
    const std::string bad_vcf = saved.dir.write(
        "bad.vcf",
        "##fileformat=VCFv4.2\n##contig=<ID=MT,length=16569>\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"GT\">\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\nMT\t1\t.\tT\tC\t.\tPASS\t.\tGT\t1\n");
    const std::vector<std::vector<std::string>> cases = {
        {"--add", bad_vcf, "KELDO_tree.txt", "grown"},
        {"--add", "base.fasta", "base.fasta", "grown"},
        {"--add", "missing.fasta", "KELDO_tree.txt", "grown"},
    };
    for (const auto& args : cases) {
        const KeldoRun run = run_keldo_tree(saved.dir, args);
        EXPECT_EQ(run.status, 1) << args[1] << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(read_whole_file(saved.dir / "grown/KELDO_tree.txt"), "earlier");
    }
}

TEST(AddGenomes, FilesAreTheSameForOneAndTwoThreads) {
    SavedTree saved;
    std::vector<FastaRecord> added(saved.genomes.begin() + SavedTree::kept, saved.genomes.end());
    saved.dir.write("new.fasta", fasta_text(added));
    for (const char* threads : {"1", "2"}) {
        const KeldoRun run = run_keldo_tree(
            saved.dir, {"--add", "new.fasta", "--threads", threads, "KELDO_tree.txt", std::string("threads") + threads});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    for (const char* file : {"KELDO_tree.txt", "KELDO_dendrogram.txt", "KELDO_loci.txt", "KELDO_Alignment.txt"})
        EXPECT_EQ(read_whole_file(saved.dir / "threads1" / file), read_whole_file(saved.dir / "threads2" / file)) << file;
}

// A tree whose reference starts at another position than the genomes' (as a tree of another
// reference would): the genomes would be aligned against a frame they do not fit.
TEST(AddGenomes, ATreeOfAnotherReferenceIsRefusedAndNothingReplaced) {
    ScratchDir dir;
    const auto rotated = [](FastaRecord record) {
        record.text = record.text.substr(8000) + record.text.substr(0, 8000);
        return record;
    };
    const std::vector<FastaRecord> genomes = read_fasta_file(example_files::genomes);
    dir.write("base.fasta", fasta_text({rotated(genomes[0]), rotated(genomes[1]), rotated(genomes[2])}));
    dir.write("reference.fasta", fasta_text({rotated(read_fasta_file(example_files::reference)[0])}));
    dir.write("root.fasta", fasta_text({rotated(read_fasta_file(example_files::root)[0])}));
    ASSERT_EQ(keldo_run::run_keldo(dir, {"-q", "f", "base.fasta", "reference.fasta", "root.fasta"}).status, 0);
    dir.write("new.fasta", fasta_text({genomes.begin() + 3, genomes.begin() + 6}));
    std::filesystem::create_directory(dir / "grown");
    dir.write("grown/KELDO_tree.txt", "earlier");

    const KeldoRun run = run_keldo_tree(dir, {"--add", "new.fasta", "KELDO_tree.txt", "grown"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    for (const char* part : {"KELDO_tree.txt", "another reference", "starts at another position"})
        EXPECT_NE(run.err.find(part), std::string::npos) << part << " in " << run.err;
    EXPECT_EQ(read_whole_file(dir / "grown/KELDO_tree.txt"), "earlier");
}

}  // namespace
