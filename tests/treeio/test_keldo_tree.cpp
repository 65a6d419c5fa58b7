#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "formats/output_names.h"
#include "platform/error.h"
#include "support/random_sequences.h"
#include "support/example_files.h"
#include "support/hand_tree.h"
#include "support/keldo_run.h"
#include "support/python.h"
#include "support/scratch_dir.h"
#include "driver/keldo_tree.h"
#include "driver/pipeline.h"
#include "formats/run_tree_from_familytree.h"
#include "formats/writers.h"
#include "treeio/tree_reader.h"
#include "treeio/tree_writer.h"

using namespace keldo;

namespace {

std::string run_command(std::vector<std::string> args, int* status) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    *status = keldo_tree_main(static_cast<int>(argv.size()), argv.data());
    return testing::internal::GetCapturedStderr();
}

// Save, load, save: the second file must equal the first byte for byte.
void expect_round_trip(const familytree& original, familytree& loaded, const std::filesystem::path& dir) {
    const auto first = dir / "first.txt";
    const auto second = dir / "second.txt";
    save_tree(original, first.c_str());
    load_tree(loaded, first.c_str());
    save_tree(loaded, second.c_str());
    EXPECT_EQ(read_whole_file(second), read_whole_file(first));
}


// The trees keldo builds, through keldo's own stages; every site counts in placement (these
// short sequences would fall wholly into the human control region).
void build_like_keldo(familytree& tree, const std::vector<std::string>& seqs) {
    std::vector<InputSequence> sequences;
    for (const std::string& text : seqs) sequences.push_back({text.c_str(), ""});
    insert_sequences(tree, sequences);
    finish_tree(tree, static_cast<int>(seqs.size()));
}

// The leaves of a Newick file as a standard phylogenetics library reads them, as the sorted
// labels joined by spaces.
std::string newick_leaves(const std::string& interpreter, const std::filesystem::path& file, const std::filesystem::path& dir) {
    const auto script = dir / "leaves.py";
    std::ofstream(script) << "import sys, dendropy\n"
                             "tree = dendropy.Tree.get(path=sys.argv[1], schema='newick')\n"
                             "labels = sorted(int(leaf.taxon.label) for leaf in tree.leaf_node_iter())\n"
                             "print(' '.join(map(str, labels)))\n";
    std::string text = keldo_run::output_of(interpreter + " " + keldo_run::shell_quoted(script.string()) + " " +
                                            keldo_run::shell_quoted(file.string()));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The Newick text keldo-tree writes without --newick.
std::string index_newick(const familytree& tree) {
    std::ostringstream out;
    write_index_newick(snapshot_run(tree, {}, tree.nseq - 2, tree.nseq - 1), out);
    return out.str();
}

std::string numbers(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) {
        if (i > first) text += ' ';
        text += std::to_string(i);
    }
    return text;
}

}  // namespace

// Shapes and frames the writer produces, some beyond what a run makes: loading the file and
// saving it again gives the same bytes.
TEST(TreeRoundTrip, WrittenFilesReadBackExactly) {
    const char* const files[] = {
        "4 12 1\n((0:1<3>T/G,1:2<11i>-/T<8d>T/-)-1:2<1>C/T<2>G/A)3:0;\n0 5\n11 1\n5 6\n-1 0\nACGTATCGTTAC\n>\nACGTA-CGTTAC\n",
        "2 4 0\n((,0:1<0>A/G)-1:0)2:0;\n0 4\n-1 0\nACGT\n>\nACGT\n",
        "4 6 1\n(0:1<2i>-/C,1:2<3>A/N<4d>C/-)2:0;\n3 3\n0 3\n-1 0\nACGTGC\n>\nACGAG-\n",
        "0 3 0\n0:0;\n0 3\n-1 0\nAAA\n>\nAAA\n",
        "0 0 0\n0:0;\n-1 0\n\n>\n\n",
    };
    familytree tree;
    ScratchDir dir;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const auto path = dir / "tree.txt";
        std::ofstream(path) << file;
        load_tree(tree, path.c_str());
        save_tree(tree, (dir / "again.txt").c_str());
        EXPECT_EQ(read_whole_file(dir / "again.txt"), file);
    }
}

TEST(TreeRoundTrip, RandomTreesBuiltLikeKeldo) {
    ScratchDir dir;
    familytree loaded;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        familytree built;
        build_like_keldo(built, random_family(random, 6 + 3 * seed, 300));
        expect_round_trip(built, loaded, dir.path());
        EXPECT_EQ(loaded.nseq, built.nseq);
        for (int i = 0; i < built.nseq; ++i) EXPECT_EQ(sequence_of(loaded, loaded.seq_nodes[i]), sequence_of(built, built.seq_nodes[i]));
    }
}

TEST(Newick, ShapesAndLengths) {
    const struct {
        const char* topology;
        const char* newick;
    } cases[] = {
        // The root sequence, which has a child, becomes a leaf at distance 0.
        {"((0:1,1:2)-1:2)3:0", "((0:1,1:2):2,3:0);\n"},
        {"(0:1,1:4)2:0", "(0:1,1:4,2:0);\n"},
        {"((,0:1)-1:3)2:0", "((0:1):3,2:0);\n"},
        {"0:0", "0;\n"},
    };
    familytree tree;
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topology);
        const std::string topology = c.topology;
        std::ofstream(dir / "tree.txt") << std::count(topology.begin(), topology.end(), ':') << " 1 0\n" << topology
                                        << ";\n0 1\n-1 0\nA\n>\nA\n";
        load_tree(tree, (dir / "tree.txt").c_str());
        EXPECT_EQ(index_newick(tree), c.newick);
    }
}

TEST(Newick, DeepTreeIsWrittenWithoutRecursion) {
    familytree tree;
    set_frame(tree, "A");
    const int depth = 300000;
    add_deep_chain(tree, depth, 1);
    const std::string text = index_newick(tree);
    EXPECT_EQ(std::count(text.begin(), text.end(), '('), depth);
    EXPECT_EQ(text.substr(text.size() - 10), "):1,0:0);\n");
}

TEST(KeldoTreeCommand, UsageAndErrors) {
    int status = 0;
    std::string err = run_command({"keldo-tree"}, &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("usage: keldo-tree [options] <tree file> [<output folder>]"), std::string::npos) << err;
    run_command({"keldo-tree", "a", "b", "c"}, &status);
    EXPECT_EQ(status, 2);

    ScratchDir dir;
    std::ofstream(dir / "example.txt") << "4 12 1\n((0:1<3>T/G,1:2<11i>-/T<8d>T/-)-1:2<1>C/T<2>G/A)3:0;\n"
                                          "0 5\n11 1\n5 6\n-1 0\nACGTATCGTTAC\n>\nACGTA-CGTTAC\n";
    std::ofstream(dir / "single.txt") << "0 1 0\n0:0;\n0 1\n-1 0\nA\n>\nA\n";
    std::ofstream(dir / "good.txt") << "2 1 0\n(0:1<0>A/C)1:0;\n0 1\n-1 0\nA\n>\nA\n";
    std::ofstream(dir / "plain_file") << "x";
    const std::string names_header = "index\tname\theader\trole\tsource\n";
    std::ofstream(dir / "three.tsv") << names_header << "0\ta\ta\tsample\tf\n1\tb\tb\tsample\tf\n2\tc\tc\troot\tf\n";
    std::ofstream(dir / "one.tsv") << names_header << "0\ta\ta\tsample\tf\n";
    const std::string names_of = "names file \"" + (dir / "three.tsv").string() + "\" names 3 sequences, but the tree file \"";
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{(dir / "missing.txt").string()}, "cannot open tree file"},
        {{(dir / "example.txt").string()}, "the sequence ids are not 0..2 (2 is missing)"},
        {{(dir / "single.txt").string()}, "holds 1 sequences"},
        {{(dir / "plain_file").string()}, "header is not a number"},
        {{(dir / "good.txt").string(), (dir / "plain_file" / "out").string()}, "cannot create the folder"},
        // A names file of another run: more rows than the tree's sequences, or fewer.
        {{"--samples", "--names", (dir / "three.tsv").string(), (dir / "good.txt").string(), (dir / "out").string()},
         names_of.c_str()},
        {{"--vcf", "--names", (dir / "one.tsv").string(), (dir / "good.txt").string(), (dir / "out").string()},
         "one.tsv\" names 1 sequence, but the tree file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"keldo-tree"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        err = run_command(args, &status);
        EXPECT_EQ(status, 1) << c.message;
        EXPECT_EQ(err.rfind("keldo-tree: error: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "KELDO_samples.tsv"));
}

// keldo on the bundled example, then keldo-tree on its tree file: the files written again
// from the tree alone equal the ones the run wrote, and the Newick file reads in a standard
// phylogenetics library with one leaf per sequence.
TEST(KeldoTreeCommand, RewritesTheFilesOfAKeldoRun) {
    ScratchDir dir;
    const auto run = dir / "run";
    std::vector<std::string> args = example_files::run_args();
    args.insert(args.begin(), {"-o", "run"});
    const keldo_run::KeldoRun keldo = keldo_run::run_keldo(dir, args);
    ASSERT_EQ(keldo.status, 0) << keldo.err;

    const auto again = dir / "again" / "nested";   // created by keldo-tree
    int status = 0;
    const std::string err = run_command({"keldo-tree", (run / tree_file_name).string(), again.string()}, &status);
    ASSERT_EQ(status, 0) << err;
    for (const char* name : {tree_file_name, dendrogram_file_name, loci_file_name, alignment_file_name}) {
        SCOPED_TRACE(name);
        const std::string original = read_whole_file(run / name);
        EXPECT_FALSE(original.empty());
        EXPECT_TRUE(read_whole_file(again / name) == original);
    }

    // Without a folder argument the files go to the working directory.
    const auto here = dir / "here";
    std::filesystem::create_directories(here);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(here);
    run_command({"keldo-tree", (run / tree_file_name).string()}, &status);
    std::filesystem::current_path(previous);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(read_whole_file(here / dendrogram_file_name) == read_whole_file(run / dendrogram_file_name));

    const std::string interpreter = python::with_module("dendropy");
    if (interpreter.empty()) GTEST_SKIP() << python::missing("dendropy", "python3-dendropy");
    EXPECT_EQ(newick_leaves(interpreter, again / newick_file_name, dir.path()), numbers(0, 46));
}
