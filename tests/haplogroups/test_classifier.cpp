#include <gtest/gtest.h>

#include "haplogroups/classifier.h"
#include "haplogroups/profile.h"
#include "support/hand_phylotree.h"

using namespace keldo;

namespace {

struct MeasureCase {
    const char* what;
    const char* mutations;
    std::vector<PositionRange> covered;
    const char* haplogroup;
    double score;
    std::vector<std::string> missing;
    std::vector<std::string> private_found;
};

// Scores worked out by hand from 1/2 (w(S and E)/w(E) + w(S and E)/w(S)).
const MeasureCase measure_cases[] = {
    {"exact profile of a haplogroup", "10A 20C 30G 40T 50C", whole_rcrs(), "A1", 1.0, {}, {}},
    {"one expected mutation missing", "10A 20C 30G 50C", whole_rcrs(), "A1", (5.0 / 6 + 1) / 2, {"40T"}, {}},
    {"back mutation seen: 30G gone", "10A 20C 40T 50C 60T", whole_rcrs(), "A1a", 1.0, {}, {}},
    {"back mutation not seen", "10A 20C 30G 40T 50C 60T", whole_rcrs(), "A1", (1 + 6.0 / 7) / 2, {}, {"60T"}},
    {"private mutation of another branch", "10A 20C 30G 40T 50C 70A", whole_rcrs(), "A1", (1 + 6.0 / 7) / 2, {}, {"70A"}},
    {"private mutation PhyloTree never places", "10A 20C 30G 40T 50C 99T", whole_rcrs(), "A1", 1.0, {}, {"99T"}},
    {"partial range: A1's 50C not covered, A wins the tie", "10A 20C 30G 40T 50C", {{1, 45}}, "A", 1.0, {}, {}},
    {"deletion run written per position", "10A 20C 100d 101d 102d", whole_rcrs(), "C", 1.0, {}, {}},
    {"deletion run written as a range", "10A 20C 100-102d", whole_rcrs(), "C", 1.0, {}, {}},
    {"hotspots left out of the sample", "10A 20C 30G 40T 50C 315.1C 16519C 3107d", whole_rcrs(), "A1", 1.0, {}, {}},
};

}  // namespace

TEST(HaplogroupClassifier, WeightedKulczynskiOnHandMadeProfiles) {
    const Phylotree tree = hand_phylotree();
    const HaplogroupClassifier classifier(tree);
    for (const MeasureCase& c : measure_cases) {
        SCOPED_TRACE(c.what);
        const SampleProfile profile(split_tokens(c.mutations), c.covered, "test");
        const HaplogroupCall call = classifier.classify(profile);
        EXPECT_EQ(tree.name(call.haplogroup), c.haplogroup);
        EXPECT_NEAR(call.score, c.score, 1e-12);
        EXPECT_NEAR(classifier.score(profile, call.haplogroup), c.score, 1e-12);
        EXPECT_EQ(call.missing, c.missing);
        EXPECT_EQ(call.private_found, c.private_found);
    }
}

TEST(HaplogroupClassifier, ExpectedAbsenceReportedMissingWhenTheSampleCarriesIt) {
    const Phylotree tree = hand_phylotree();
    const HaplogroupClassifier classifier(tree);
    const SampleProfile profile(split_tokens("10A 20C 30G 40T 50C 60T"), whole_rcrs(), "test");
    // Forced to A1a: 30G! is missing, and 30G is private to it.
    const HaplogroupId a1a = *tree.find("A1a");
    EXPECT_NEAR(classifier.score(profile, a1a), (5.0 / 6 + 5.0 / 7) / 2, 1e-12);
}

TEST(HaplogroupClassifier, EmptyProfileCoveringNothingGoesToTheRoot) {
    const Phylotree tree = hand_phylotree();
    const HaplogroupCall call = HaplogroupClassifier(tree).classify(SampleProfile({}, {}, "test"));
    EXPECT_EQ(call.haplogroup, 0);
    EXPECT_EQ(call.score, 1.0);
}
