#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "driver/pipeline.h"
#include "sequences/dna_data.h"
#include "support/random_sequences.h"
#include "support/scratch_dir.h"
#include "tree/familytree.h"
#include "treeio/tree_writer.h"

using namespace keldo;

// A store that keeps only the names hands its sequences to the tree a batch at a time, read
// again from the file, and the tree is the one built from every text in memory: across the
// batches' edges, with helper threads starting anew in each batch.
namespace {

std::string tree_file_of(familytree& tree, const ScratchDir& dir, const std::string& name) {
    save_tree(tree, dir.at(name).c_str());
    return read_whole_file(dir.at(name));
}

TEST(StoreFeed, BatchesBuildTheTreeOfTextsInMemory) {
    std::mt19937 random(27);
    const std::vector<std::string> family = random_family(random, 1200, 120);  // two batches
    std::string fasta;
    for (std::size_t k = 0; k < family.size(); ++k) fasta += ">s" + std::to_string(k) + "\n" + family[k] + "\n";
    ScratchDir dir;
    const std::string path = dir.write("family.fasta", fasta);

    DNAdata kept;
    kept.SequenceFileOpen(path.c_str());
    familytree expected;
    build_tree(expected, input_sequences(kept), {}, 1);

    DNAdata names_only;
    names_only.keep_texts = false;
    names_only.SequenceFileOpen(path.c_str());
    for (int threads : {1, 2}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        StoreFeed feed(names_only);
        familytree tree;
        std::vector<int> indices;
        build_tree(tree, feed, [&](int, int, int index) {
            indices.push_back(index);
            EXPECT_STREQ(feed.text(index), family[index].c_str()) << "sequence " << index;
        }, threads);
        EXPECT_EQ(indices, insertion_order(static_cast<int>(family.size())));
        EXPECT_EQ(tree_file_of(tree, dir, "streamed.txt"), tree_file_of(expected, dir, "expected.txt"));
    }
}

}  // namespace
