#include <gtest/gtest.h>

#include "haplogroups/bundled_phylotree.h"
#include "haplogroups/classifier.h"
#include "haplogroups/profile.h"

using namespace keldo;

TEST(BundledPhylotree, Build17RootedAtMtMrcaWithRcrsAtH2a2a1) {
    const Phylotree& tree = bundled_phylotree();
    EXPECT_EQ(tree.size(), 5435);
    EXPECT_EQ(tree.name(0), "mt-MRCA");
    // rCRS belongs to H2a2a1: nothing expected there.
    EXPECT_TRUE(tree.expected(*tree.find("H2a2a1")).empty());
    EXPECT_EQ(tree.name(tree.common_ancestor(*tree.find("H2a2a1"), *tree.find("U5a1a1g"))), "R");
}

// Every 20th haplogroup, given its own expected mutations as a sample, classifies as itself,
// or as a shallower haplogroup that expects exactly the same.
TEST(BundledPhylotree, HaplogroupProfilesClassifyAsThemselves) {
    const Phylotree& tree = bundled_phylotree();
    const HaplogroupClassifier classifier(tree);
    for (HaplogroupId id = 0; id < tree.size(); id += 20) {
        std::vector<std::string> mutations;
        for (const std::string& item : tree.expected(id))
            if (item.back() != '!') mutations.push_back(item);
        const HaplogroupCall call = classifier.classify(SampleProfile(mutations, whole_rcrs(), tree.name(id)));
        if (call.haplogroup != id) {
            EXPECT_EQ(tree.expected(call.haplogroup), tree.expected(id)) << tree.name(id);
        }
    }
}

// HG00096 of 1000 Genomes phase 3, as HaploGrep read it: H16a1 with quality 0.9539.
TEST(BundledPhylotree, RealSampleMatchesHaploGrep) {
    const Phylotree& tree = bundled_phylotree();
    const SampleProfile profile(split_tokens("152C 263G 750G 1438G 3107d 4769G 8286C 8592A 8860G 10394T 15326G 15340G 16519C"),
                          whole_rcrs(), "HG00096");
    const HaplogroupCall call = HaplogroupClassifier(tree).classify(profile);
    EXPECT_EQ(tree.name(call.haplogroup), "H16a1");
    EXPECT_NEAR(call.score, 0.9539, 5e-5);
    EXPECT_TRUE(call.missing.empty());
    EXPECT_EQ(call.private_found, std::vector<std::string>{"8286C"});
}
