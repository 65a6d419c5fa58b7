// What a poorly anchored sequence is taken for, on a stretch of the real reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include "align/anchor_coverage.h"

using namespace keldo;

namespace {

std::string ReferenceLetters() {
    std::ifstream in(std::string(KELDO_SOURCE_DIR) + "/examples/rCRS.fasta");
    std::string line, letters;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '>')
            for (char c : line)
                if (c > ' ') letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return letters;
}

std::string Random(std::mt19937& rng, size_t length) {
    std::string s;
    for (size_t k = 0; k < length; ++k) s += "ACGT"[rng() & 3];
    return s;
}

}  // namespace

TEST(AnchorCoverage, NamesWhatAPoorlyAnchoredSequenceIs) {
    const std::string reference = ReferenceLetters();
    ASSERT_EQ(reference.size(), 16569u);
    std::mt19937 rng(4);
    const std::string piece = reference.substr(0, 4000);
    const struct {
        const char* what;
        std::string sequence;
        SequenceOrigin origin;
    } cases[] = {
        {"the reference itself", reference, SequenceOrigin::anchored},
        {"a part of it", piece, SequenceOrigin::anchored},
        {"its reverse complement", reverse_complement(reference), SequenceOrigin::reverse_complement},
        {"rotated by half", reference.substr(8000) + reference.substr(0, 8000), SequenceOrigin::rotated},
        {"rotated by a third", reference.substr(5500) + reference.substr(0, 5500), SequenceOrigin::rotated},
        {"random letters", Random(rng, 16569), SequenceOrigin::unrelated},
        {"only N", std::string(500, 'N'), SequenceOrigin::unrelated},
    };
    AnchorCoverage coverage;
    for (const auto& c : cases) EXPECT_EQ(coverage.LikelyOrigin(c.sequence, reference), c.origin) << c.what;
}

TEST(AnchorCoverage, CountsAnchoredLettersOnce) {
    const std::string reference = ReferenceLetters().substr(0, 3000);
    AnchorCoverage coverage;
    EXPECT_EQ(coverage.Measure(reference, reference), 3000);
    // Two copies of one piece with N around (which extends no anchor): the chain takes one copy.
    const std::string piece = reference.substr(1000, 400);
    EXPECT_EQ(coverage.Measure(reference, std::string(300, 'N') + piece + std::string(50, 'N') + piece), 400);
    EXPECT_EQ(anchorable_letters("ACGTNRYacgt-"), 4);
    // Long texts go sixteen letters to a step: every byte value, at every offset of the last step.
    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
    const std::string_view bytes(every_byte);
    for (std::size_t first : {0, 1, 7, 15})
        for (std::size_t end = first; end <= bytes.size(); ++end) {
            const std::size_t want = std::count_if(bytes.begin() + first, bytes.begin() + end,
                                                   [](char c) { return std::string_view("ACGT").find(c) != std::string_view::npos; });
            EXPECT_EQ(anchorable_letters(bytes.substr(first, end - first)), static_cast<int>(want)) << first << " " << end;
        }
    EXPECT_EQ(anchorable_letters(reference), 3000);
    EXPECT_EQ(reverse_complement("AACGTN"), "NACGTT");
}
