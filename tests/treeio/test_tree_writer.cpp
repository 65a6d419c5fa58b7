#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>

#include "platform/error.h"
#include "support/hand_tree.h"
#include "support/scratch_dir.h"
#include "treeio/tree_writer.h"

using namespace keldo;

TEST(TreeWriter, WritesHeaderTopologySiteRunsAndSequences) {
    familytree tree;
    build_example_tree(tree);

    ScratchDir dir;
    const auto path = dir / "KELDO_tree.txt";
    save_tree(tree, path.c_str());
    EXPECT_EQ(read_whole_file(path), example_tree_file);
}

TEST(TreeWriter, TopologyShapes) {
    familytree tree;
    set_frame(tree, "ACGT");
    phylonode* root = add_node(tree, 2, nullptr, 0);
    phylonode* inner = add_node(tree, -1, root, 0, {}, 0);
    add_node(tree, 0, inner, 1, {{0, 'A', 'G'}}, 1);  // only a right child
    auto topology = [&](const phylonode* node) {
        char* data = nullptr;
        size_t size = 0;
        FILE* file = open_memstream(&data, &size);
        save_tree_from_node(file, node);
        std::fclose(file);
        std::string text(data, size);
        free(data);
        return text;
    };
    EXPECT_EQ(topology(tree.seq_nodes[0]), "0:1<0>A/G");
    EXPECT_EQ(topology(inner), "(,0:1<0>A/G)-1:0");
    EXPECT_EQ(topology(root), "((,0:1<0>A/G)-1:0)2:0");
}

TEST(TreeWriter, SingleSequenceAndEmptyFrameStayInBounds) {
    ScratchDir dir;
    {
        familytree tree;
        set_frame(tree, "ACGT");
        tree.nseq = 1;
        add_node(tree, 0, nullptr, 0);
        save_tree(tree, (dir / "one.txt").c_str());
        EXPECT_EQ(read_whole_file(dir / "one.txt"), "0 4 0\n0:0;\n0 4\n-1 0\nACGT\n>\nACGT\n");
    }
    {
        familytree tree;  // frame of no columns, buffers never written
        tree.nseq = 1;
        add_node(tree, 0, nullptr, 0);
        save_tree(tree, (dir / "empty.txt").c_str());
        EXPECT_EQ(read_whole_file(dir / "empty.txt"), "0 0 0\n0:0;\n-1 0\n\n>\n\n");
    }
}

TEST(TreeWriter, DeepChainIsWrittenWithoutRecursion) {
    familytree tree;
    set_frame(tree, "A");
    const int depth = 200000;
    phylonode* node = add_deep_chain(tree, depth);
    add_node(tree, 1, node, 0);
    ScratchDir dir;
    save_tree(tree, (dir / "deep.txt").c_str());
    std::string text = read_whole_file(dir / "deep.txt");
    std::string topology = text.substr(text.find('\n') + 1);
    topology = topology.substr(0, topology.find('\n'));
    EXPECT_EQ(topology.substr(0, depth + 1), std::string(depth + 1, '('));
    EXPECT_EQ(topology.substr(depth + 1, 5), "1:0)-");
    EXPECT_EQ(topology.substr(topology.size() - 5), ")0:0;");
}

TEST(TreeWriter, FailuresAreErrorsAndLeaveNoHalfFile) {
    familytree tree;
    set_frame(tree, std::string(60000, 'A'));
    add_node(tree, 0, nullptr, 0);
    ScratchDir dir;

    const auto missing = dir / "missing" / "KELDO_tree.txt";
    EXPECT_THROW(save_tree(tree, missing.c_str()), KeldoError);

    // A file size limit makes the writes fail part way through the file.
    const auto limited = dir / "KELDO_tree.txt";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        save_tree(tree, limited.c_str());
    } catch (const KeldoError& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
    EXPECT_NE(message.find(limited.string()), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(limited));
}
