#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "driver/pipeline.h"
#include "support/hand_tree.h"
#include "support/scratch_dir.h"
#include "treeio/tree_reader.h"
#include "treeio/tree_writer.h"

using namespace keldo;

// Trees past the capacities keldo once had (2,000 sequences, 65,529 columns): the stores,
// the frame and the tree-file reader grow with the data.

namespace {

std::string without_gaps(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    return text;
}

// Save, load, save: the second file equals the first byte for byte.
void expect_round_trip(const familytree& built, familytree& loaded, const ScratchDir& dir) {
    save_tree(built, (dir / "first.txt").c_str());
    load_tree(loaded, (dir / "first.txt").c_str());
    save_tree(loaded, (dir / "second.txt").c_str());
    EXPECT_EQ(read_whole_file(dir / "second.txt"), read_whole_file(dir / "first.txt"));
}

// A random binary tree over the sequence ids [first, last): inner nodes carry no sequence,
// every branch one or two substitutions at random sites of a frame of `columns` columns.
phylonode* random_subtree(familytree& tree, std::mt19937& random, int first, int last, phylonode* parent, int side,
                          int columns) {
    const bool leaf = last - first == 1;
    phylonode* node = add_node(tree, leaf ? first : -1, parent, side);
    marker* tail = node->markers;
    for (unsigned k = 0, count = 1 + random() % 2; k < count; ++k) {
        tail->next = tree.new_marker(static_cast<int>(random() % columns), 'A', "CGT"[random() % 3], nullptr);
        tail = tail->next;
    }
    node->nmut = static_cast<int>(random() % 3);
    if (!leaf) {
        const int middle = first + 1 + static_cast<int>(random() % (last - first - 1));
        random_subtree(tree, random, first, middle, node, 0, columns);
        random_subtree(tree, random, middle, last, node, 1, columns);
    }
    return node;
}

}  // namespace

TEST(LargeTrees, FiveThousandGenomesReadBackExactly) {
    std::mt19937 random(5000);
    const int columns = 300;
    familytree built;
    set_frame(built, std::string(columns, 'A'));
    phylonode* root = add_node(built, 4999, nullptr, 0);
    random_subtree(built, random, 0, 4999, root, 0, columns);
    built.nseq = 5000;

    ScratchDir dir;
    familytree loaded;
    expect_round_trip(built, loaded, dir);
    ASSERT_EQ(loaded.nseq, 5000);
    for (int i = 0; i < 5000; i += 37)
        EXPECT_EQ(sequence_of(loaded, loaded.node_of(i)), sequence_of(built, built.node_of(i))) << "sequence " << i;
}

// A genome with a 60,000-letter insertion, aligned by keldo's aligner: the frame grows past
// 65,529 columns, every sequence reads back from the tree as it went in, and the tree file
// of that frame reads back exactly.
TEST(LargeTrees, FrameWiderThanSixtyFiveThousandColumns) {
    std::mt19937 random(60000);
    auto random_text = [&](int length) {
        std::string text;
        for (int i = 0; i < length; ++i) text += "ACGT"[random() % 4];
        return text;
    };
    const std::string genome = random_text(16000);
    std::string relative = genome;
    relative[3000] = relative[3000] == 'A' ? 'C' : 'A';
    const std::vector<std::string> seqs = {genome.substr(0, 8000) + random_text(60000) + genome.substr(8000), relative,
                                           genome, genome};
    std::vector<InputSequence> inputs;
    for (const std::string& s : seqs) inputs.push_back({s.c_str(), "test"});
    familytree built;
    insert_sequences(built, inputs);
    finish_tree(built, static_cast<int>(seqs.size()));
    EXPECT_GE(built.ncol, 76000);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(without_gaps(sequence_of(built, built.node_of(i))), seqs[i]) << i;

    ScratchDir dir;
    familytree loaded;
    expect_round_trip(built, loaded, dir);
    EXPECT_EQ(loaded.ncol, built.ncol);
    EXPECT_EQ(without_gaps(sequence_of(loaded, loaded.node_of(0))), seqs[0]);
}
