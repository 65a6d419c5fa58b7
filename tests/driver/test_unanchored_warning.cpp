// The warning for a sequence that anchors poorly against the tree, through the pipeline.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "align/anchor_coverage.h"
#include "driver/pipeline.h"
#include "driver/unanchored_warning.h"
#include "platform/messages.h"
#include "sequences/dna_data.h"
#include "support/scratch_dir.h"
#include "tree/familytree.h"

using namespace keldo;

namespace {

std::string ReferencePiece(size_t length) {
    std::ifstream in(std::string(KELDO_SOURCE_DIR) + "/examples/rCRS.fasta");
    std::string line, letters;
    while (std::getline(in, line) && letters.size() < length)
        if (!line.empty() && line[0] != '>')
            for (char c : line)
                if (c > ' ') letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return letters.substr(0, length);
}

std::string Mutated(std::mt19937& rng, std::string s, int changes) {
    for (int k = 0; k < changes; ++k) s[rng() % s.size()] = "ACGT"[rng() & 3];
    return s;
}

// stderr of a whole tree build with the warning check after each insertion; `flags` receives
// what the check returned for each sequence, by index.
std::string WarningsOf(const std::string& fasta, bool quiet, std::vector<std::string>& flags) {
    ScratchDir dir;
    DNAdata input;
    read_input(input, {"f", dir.write("set.fasta", fasta), "", ""});
    familytree tree;
    flags.assign(static_cast<std::size_t>(input.GetNumSeq()), "");
    set_warnings_quiet(quiet);
    testing::internal::CaptureStderr();
    build_tree(tree, input_sequences(input),
               [&](int, int, int index) { flags[index] = warn_if_unanchored(tree, input, index); });
    set_warnings_quiet(false);
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(UnanchoredWarning, NamesEachPoorlyAnchoredSequenceAndWhatItLooksLike) {
    std::mt19937 rng(21);
    const std::string reference = ReferencePiece(2500);
    std::string random;
    for (int k = 0; k < 2500; ++k) random += "ACGT"[rng() & 3];
    const std::string fasta = ">related\n" + Mutated(rng, reference, 20) + "\n>reversed\n" + reverse_complement(reference) +
                              "\n>random\n" + random + "\n>rCRS\n" + reference + "\n>root\n" + Mutated(rng, reference, 10) + "\n";
    std::vector<std::string> flags;
    const std::string err = WarningsOf(fasta, false, flags);
    const std::vector<std::string> expected_flags = {"", "reversed", "unrelated", "", ""};
    EXPECT_EQ(flags, expected_flags);
    EXPECT_EQ(err.find("\">related\""), std::string::npos) << err;
    EXPECT_NE(err.find("sequence 1 \">reversed\": only 0% of its 2500 letters lie in seed anchors against the tree; its "
                       "reverse complement anchors well"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("sequence 2 \">random\": only 0% of its 2500 letters lie in seed anchors against the tree; "
                       "neither its reverse complement nor a rotation anchors: it is likely an unrelated sequence"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("\">root\""), std::string::npos) << err;
    // Quiet runs still learn what each sequence is, for the quality file.
    EXPECT_EQ(WarningsOf(fasta, true, flags), "");
    EXPECT_EQ(flags, expected_flags);
}
