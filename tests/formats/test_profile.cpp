#include <gtest/gtest.h>

#include "formats/phylotree_notation.h"
#include "formats/profile.h"
#include "formats/reference_rows.h"

namespace {

// A profile as one line: the differences in PhyloTree notation, then "|" and the missing
// ranges when there are any.
std::string text_of(const VariantProfile& profile) {
    std::string text;
    for (const Difference& d : profile.differences) text += (text.empty() ? "" : " ") + phylotree_token(d);
    if (!profile.missing.empty()) text += " | " + missing_text(profile.missing);
    return text;
}

}  // namespace

// Each edit is written by the aligner at one end of its repeat (or inside it); PhyloTree
// writes it at the 3' end, VCF at the 5' end.
TEST(VariantProfile, IndelsInRepeatsArePlacedAtEitherEnd) {
    const struct {
        const char* what;
        Window window;
        const char* three_prime;
        const char* five_prime;
    } cases[] = {
        {"C inserted in 303-309", {303, "-CCCCCCC", "CCCCCCCC"}, "309.1C", "302.1C"},
        {"C inserted in 311-315", {310, "T-CCCCC", "TCCCCCC"}, "315.1C", "310.1C"},
        {"C deleted in 303-309", {303, "CCCCCCC", "CCC-CCC"}, "309d", "303d"},
        {"C deleted in 16184-16188", {16184, "CCCCC", "-CCCC"}, "16188d", "16184d"},
        {"C deleted in 16190-16193", {16190, "CCCC", "CCC-"}, "16193d", "16190d"},
        {"C inserted in 16190-16193", {16189, "T-CCCC", "TCCCCC"}, "16193.1C", "16189.1C"},
        {"AC deleted in 515-524", {515, "ACACACACAC", "--ACACACAC"}, "523-524d", "514-515d"},
        {"AC inserted in 515-524", {515, "--ACACACACAC", "ACACACACACAC"}, "524.1AC", "513.1CA"},
        {"9 bp deleted in 8272-8289", {8272, "CCCCCTCTACCCCCTCTA", "---------CCCCCTCTA"}, "8281-8289d", "8271-8279d"},
        {"deletion before an N run", {311, "CCCCC", "-CNNN"}, "312d | 313-315", "311d | 313-315"},
        {"deletion after an N run", {311, "CCCCC", "NNN-C"}, "315d | 311-313", "314d | 311-313"},
        {"insertion beside a deletion of the same letters", {301, "AA--CCCCCCCT-CCCCC", "AACCCCCCC---TCCCCC"}, "", ""},
        {"substitution, ambiguity code, lower case", {262, "AGAT", "ARgT"}, "264G | 263", "264G | 263"},
        {"rCRS placeholder 3107 deleted or kept", {3106, "CNT", "C-T"}, "", ""},
        {"rCRS placeholder 3107 with a letter", {3106, "CNT", "CCT"}, "", ""},
        {"columns gapped in both are dropped", {309, "C--T", "C--A"}, "310A", "310A"},
        {"one event in a run of differences", {316, "GCTT", "-CTA"}, "316d 319A", "316d 319A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [reference, row] = rows_with(c.window);
        EXPECT_EQ(text_of(compare_to_reference(reference, row, IndelPlacement::three_prime)), c.three_prime);
        EXPECT_EQ(text_of(compare_to_reference(reference, row, IndelPlacement::five_prime)), c.five_prime);
    }
}

TEST(VariantProfile, SequenceEndsAndWholeRuns) {
    // A deletion at the very start, an insertion before the first letter, and both together,
    // which pair up as a substitution.
    EXPECT_EQ(text_of(compare_to_reference("GATC", "-ATC", IndelPlacement::five_prime)), "1d");
    EXPECT_EQ(text_of(compare_to_reference("-GATC", "TGATC", IndelPlacement::five_prime)), "0.1T");
    EXPECT_EQ(text_of(compare_to_reference("-GATC", "T-ATC", IndelPlacement::three_prime)), "1T");
    EXPECT_EQ(text_of(compare_to_reference("GATCN", "NNNN-", IndelPlacement::three_prime)), " | 1-4");
    EXPECT_EQ(ungapped_reference("ga-tc"), "GATC");
    // A deletion that moves along a run longer than the stretch compared around it.
    const std::string run = "A" + std::string(100, 'C') + "G";
    std::string deleted = run;
    deleted[1] = '-';
    EXPECT_EQ(text_of(compare_to_reference(run, deleted, IndelPlacement::three_prime)), "101d");
    EXPECT_EQ(text_of(compare_to_reference(run, "A" + std::string(99, 'C') + "-G", IndelPlacement::five_prime)), "2d");
}

TEST(PhyloTreeNotation, TokensAndRanges) {
    using K = Difference::Kind;
    EXPECT_EQ(phylotree_token({K::substitution, 263, "G"}), "263G");
    EXPECT_EQ(phylotree_token({K::insertion, 315, "CC"}), "315.1CC");
    EXPECT_EQ(phylotree_token({K::deletion, 249, "A"}), "249d");
    EXPECT_EQ(phylotree_token({K::deletion, 8281, "CCCCCTCTA"}), "8281-8289d");
    EXPECT_EQ(per_position_tokens({K::deletion, 522, "AC"}), (std::vector<std::string>{"522d", "523d"}));
    EXPECT_EQ(per_position_tokens({K::insertion, 315, "C"}), (std::vector<std::string>{"315.1C"}));
    const std::vector<MissingRange> missing{{1, 2}, {300, 300}, {16560, 16569}};
    EXPECT_EQ(missing_text(missing), "1-2,300,16560-16569");
    EXPECT_EQ(covered_range(missing, 16569), "3-299;301-16559");
    EXPECT_EQ(covered_range({}, 16569), "1-16569");
}
