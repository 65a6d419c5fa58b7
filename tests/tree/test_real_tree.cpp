#include <gtest/gtest.h>

#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/fasta_records.h"
#include "tree/familytree.h"
#include "tree_invariants.h"

namespace {

}  // namespace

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
    std::vector<std::pair<int, const std::string*>> order{{n - 2, &reference[0]}};
    for (int i = 0; i < n - 2; ++i) order.emplace_back(i, &samples[i]);
    order.emplace_back(n - 1, &root[0]);

    familytree tree;
    tree.Is_human_mtdna();
    std::map<int, std::string> inputs;
    std::string expected_console;
    int three_way = 0;
    for (const auto& [index, text] : order) {
        SCOPED_TRACE(index);
        testing::internal::CaptureStdout();
        std::string error;
        try {
            tree.add_tree(text->c_str(), index);
        } catch (const std::exception& e) {
            error = e.what();
        }
        std::string console = testing::internal::GetCapturedStdout();
        ASSERT_EQ(error, "");
        EXPECT_EQ(console, "\nSequence " + std::to_string(index) + " is inserted");
        inputs[index] = *text;
        if (index != n - 2) three_way += three_way_columns(tree, index);
        expect_tree_invariants(tree, inputs);
        if (HasFailure()) return;
    }
    EXPECT_EQ(tree.nseq, n);
    EXPECT_GT(three_way, 0) << "no placement met the three-way case";
}
