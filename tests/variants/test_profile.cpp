#include <gtest/gtest.h>

#include <span>

#include "variants/phylotree_notation.h"
#include "variants/profile.h"
#include "formats/reference_rows.h"
#include "formats/node_profiles.h"

using namespace keldo;

namespace {

// A profile as one line: the differences in PhyloTree notation, then "|" and the missing
// ranges when there are any.
std::string text_of(const VariantProfile& profile) {
    std::string text;
    for (const Difference& d : profile.differences) text += (text.empty() ? "" : " ") + phylotree_token(d);
    if (!profile.missing.empty()) text += " | " + missing_text(profile.missing);
    return text;
}

// A window of the rCRS as the aligner might have written it, and the descriptions expected.
struct DescriptionCase {
    const char* what;
    Window window;
    const char* three_prime;
    const char* five_prime;
};

void expect_descriptions(std::span<const DescriptionCase> cases, const NamedVariants& named) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [reference, row] = rows_with(c.window);
        EXPECT_EQ(text_of(compare_to_reference(reference, row, IndelPlacement::three_prime, named)), c.three_prime);
        EXPECT_EQ(text_of(compare_to_reference(reference, row, IndelPlacement::five_prime, named)), c.five_prime);
    }
}

}  // namespace

// Each edit is written by the aligner at one end of its repeat (or inside it); PhyloTree
// writes it at the 3' end, VCF at the 5' end.
TEST(VariantProfile, IndelsInRepeatsArePlacedAtEitherEnd) {
    const DescriptionCase cases[] = {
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
    expect_descriptions(cases, {});
}

// The aligner may write one sequence in several ways inside a repeat; every exchange file
// gives the one description PhyloTree and HaploGrep use, whichever the rows hold.
TEST(VariantProfile, RowsOfOneSequenceGiveItsOneDescription) {
    const DescriptionCase cases[] = {
        {"the T at 310 stays matched", {303, "CCCCCCC--TCCCCC", "CCCCCCCCTCCCCCC"}, "309.1C 315.1C", "302.1C 310.1C"},
        {"C inserted twice in 303-309", {303, "CCCCCCC--TCCCCC", "CCCCCCCCCTCCCCC"}, "309.1CC", "302.1CC"},
        {"a substitution, not an insertion and a deletion", {455, "T-CCCC", "TTCCC-"}, "456T", "456T"},
        {"RSRS in 16184-16193", {16184, "CC-CCCTCCCC", "CCCTCC-CCCC"}, "16187T 16189C", "16187T 16189C"},
        {"a deletion in a run stands where PhyloTree names it", {16184, "CCCCCT", "C-CCCT"}, "16187d", "16184d"},
        {"the AC repeat loses one unit", {515, "ACACACACAC", "AC--ACACAC"}, "523-524d", "514-515d"},
        {"513A beside the AC repeat's deletion", {513, "GCACACACACAC", "--ACACACACAC"}, "513A 523-524d", "513A 514-515d"},
        {"the 9-bp deletion", {8270, "CACCCCCTCTACCCCCTCTA", "---------TACCCCCTCTA"}, "8270T 8281-8289d", "8270T 8271-8279d"},
        {"PhyloTree's 247A 249d", {247, "GAA", "-AA"}, "247A 249d", "247A 248d"},
        {"a deletion 5' of a substitution it could trade places with", {497, "CCG", "CA-"}, "498d 499A", "494d 499A"},
        {"3107 left without a letter, a T lost at 3108-3109", {3106, "CNTTC", "C-T-C"}, "3109d", "3108d"},
        {"a letter at 3107 stands in its place", {3106, "CNTTC", "C-CTC"}, "3109d", "3108d"},
        {"an insertion beside an N run stays before it", {311, "C-CCCC", "CCNNNC"}, "311.1C | 312-314", "310.1C | 312-314"},
    };
    expect_descriptions(cases, phylotree_variants());
}

// Positions a sequence does not cover are missing, never deleted: the ends of a fragment and
// a gap longer than any deletion a genome carries.
TEST(VariantProfile, UncoveredPositionsAreMissing) {
    const std::string& rcrs = rcrs_letters();
    std::string fragment(rcrs.size(), '-');
    fragment.replace(2003, 40, rcrs.substr(2003, 40));
    fragment[2010] = rcrs[2010] == 'A' ? 'G' : 'A';
    const VariantProfile profile = compare_to_reference(rcrs, fragment, IndelPlacement::three_prime, phylotree_variants());
    ASSERT_EQ(profile.differences.size(), 1u);
    EXPECT_EQ(profile.differences[0].position, 2011);
    EXPECT_EQ(missing_text(profile.missing), "1-2003,2044-16569");

    std::string gapped = rcrs;
    gapped.replace(5000, 500, std::string(500, '-'));
    EXPECT_EQ(text_of(compare_to_reference(rcrs, gapped, IndelPlacement::three_prime)), " | 5001-5500");
}

TEST(VariantProfile, SequenceEndsAndWholeRuns) {
    // A sequence that starts after position 1 misses it; an insertion before the first
    // letter, and a letter before the first reference letter in place of the first one, which
    // pair up as a substitution.
    EXPECT_EQ(text_of(compare_to_reference("GATC", "-ATC", IndelPlacement::five_prime)), " | 1");
    EXPECT_EQ(text_of(compare_to_reference("-GATC", "TGATC", IndelPlacement::five_prime)), "0.1T");
    EXPECT_EQ(text_of(compare_to_reference("-GATC", "T-ATC", IndelPlacement::three_prime)), "1T");
    EXPECT_EQ(text_of(compare_to_reference("GATCN", "NNNN-", IndelPlacement::three_prime)), " | 1-5");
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
