#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "driver/pipeline.h"
#include "formats/output_names.h"
#include "platform/error.h"
#include "sequences/dna_data.h"
#include "tree/familytree.h"
#include "support/example_files.h"
#include "support/random_sequences.h"
#include "support/hand_tree.h"
#include "support/scratch_dir.h"

using namespace keldo;

// The four files of a run are the same bytes whether written one after the other or at once.
TEST(Threads, RunFilesIdenticalForEveryThreadCount) {
    std::mt19937 random(13);
    const std::vector<std::string> seqs = random_family(random, 40, 400);
    std::vector<InputSequence> inputs;
    for (const std::string& s : seqs) inputs.push_back({s.c_str(), "s"});
    familytree tree;
    insert_sequences(tree, inputs);
    finish_tree(tree, static_cast<int>(seqs.size()));

    ScratchDir dir;
    const char* const names[] = {tree_file_name, dendrogram_file_name, loci_file_name, alignment_file_name};
    write_run_files(run_file_writers(tree), (dir / "one").string(), 1);
    for (int threads : {2, 3, 8}) {
        const std::string out = (dir / "many").string();
        write_run_files(run_file_writers(tree), out, threads);
        for (const char* name : names)
            EXPECT_EQ(read_whole_file((dir / "many" / name).string()), read_whole_file((dir / "one" / name).string())) << name << ", " << threads << " threads";
    }
}

// When several files fail, the error is the first failing file's in list order, and no file
// of the list is left, whatever the number of threads.
TEST(Threads, FirstFailingFileInListOrderIsReported) {
    auto failing = [](const char* what) {
        return [what](OutputFile&) { throw KeldoError(what); };
    };
    const std::vector<OutputFileWriter> writers = {
        {"a.txt", [](OutputFile& out) { out.stream() << "a"; }},
        {"b.txt", failing("b failed")},
        {"c.txt", failing("c failed")},
    };
    ScratchDir dir;
    for (int threads : {1, 3}) {
        try {
            write_run_files(writers, dir.path().string(), threads);
            ADD_FAILURE() << "no error with " << threads << " threads";
        } catch (const KeldoError& error) {
            EXPECT_STREQ(error.what(), "b failed") << threads << " threads";
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << threads << " threads";
    }
}

// A run of the bundled example builds the same files, and reports the same insertions with
// the same anchoring, whatever the number of threads that align ahead of the placement.
TEST(Threads, BundledExampleIdenticalForEveryThreadCount) {
    DNAdata input;
    read_input(input, {"f", example_files::genomes, example_files::reference, example_files::root});
    const std::vector<InputSequence> sequences = input_sequences(input);
    ScratchDir dir;
    struct Run {
        std::vector<int> reports;  // index and anchored letters of every insertion, in order
        std::vector<std::string> files;
        bool operator==(const Run&) const = default;
    };
    auto run = [&](int threads) {
        familytree tree;
        Run result;
        build_tree(tree, sequences, [&](int, int, int index) {
            result.reports.push_back(index);
            result.reports.push_back(tree.last_anchored_letters);
        }, threads);
        const std::string out = dir.at("threads-" + std::to_string(threads));
        write_run_files(run_file_writers(tree), out, 1);
        for (const char* name : {tree_file_name, dendrogram_file_name, loci_file_name, alignment_file_name})
            result.files.push_back(read_whole_file(out + "/" + name));
        return result;
    };
    const Run one = run(1);
    for (int threads : {2, 4}) EXPECT_TRUE(run(threads) == one) << threads << " threads";
}
