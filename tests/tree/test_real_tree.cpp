#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver/pipeline.h"
#include "support/fasta_records.h"
#include "tree/familytree.h"
#include "support/tree_invariants.h"

using namespace keldo;

// The bundled genomes plus two with long N runs, added in the driver's order (reference,
// samples, root), with the whole tree checked after every insertion.
TEST(RealTree, BundledGenomesKeepEveryInvariant) {
    const std::string dir = KELDO_SOURCE_DIR;
    std::vector<std::string> samples = read_fasta_texts(dir + "/examples/global-genbank-45.fasta");
    for (const char* extra : {"/tests/data/test3_Nruns_iupac.fasta", "/tests/data/H100_masked_3000_13000.fasta"})
        for (std::string& text : read_fasta_texts(dir + extra)) samples.push_back(std::move(text));
    std::vector<std::string> reference = read_fasta_texts(dir + "/examples/rCRS.fasta");
    std::vector<std::string> root = read_fasta_texts(dir + "/examples/RSRS.fasta");
    ASSERT_EQ(samples.size(), 47u);
    ASSERT_EQ(reference.size(), 1u);
    ASSERT_EQ(root.size(), 1u);

    const int n = static_cast<int>(samples.size()) + 2;
    std::vector<InputSequence> sequences;
    for (const std::string& text : samples) sequences.push_back({text.c_str(), "sample"});
    sequences.push_back({reference[0].c_str(), "reference"});
    sequences.push_back({root[0].c_str(), "root"});

    familytree tree;
    tree.Is_human_mtdna();
    std::map<int, std::string> inputs;
    std::vector<int> order;
    int three_way = 0;
    // Stops at the first insertion that breaks the tree, so that one fault is reported once.
    struct Broken {};
    try {
        insert_sequences(tree, sequences, [&](int, int, int index) {
            SCOPED_TRACE(index);
            order.push_back(index);
            inputs[index] = sequences[index].text;
            if (index != n - 2) three_way += three_way_columns(tree, index);
            expect_tree_invariants(tree, inputs);
            if (HasFailure()) throw Broken{};
        });
    } catch (const Broken&) {
        return;
    }
    EXPECT_EQ(order, insertion_order(n));
    EXPECT_EQ(tree.nseq, n);
    EXPECT_GT(three_way, 0) << "no placement met the three-way case";
}
