#include <gtest/gtest.h>

#include "support/hand_phylotree.h"
#include "platform/error.h"

using namespace keldo;

TEST(PhylotreeTable, ChangesBuildEachExpectedProfile) {
    const Phylotree tree = Phylotree::parse("r\t\t10A 20C 30G!\n"
                                            "x\tr\t30G -20C\n"   // gain ends the absence; -X ends an item
                                            "y\tx\t10A! -30G\n",  // back mutation: 10A becomes an absence
                                            "10A\t1\n10A!\t1\n20C\t1\n30G\t1\n30G!\t1\n", "t");
    EXPECT_EQ(tree.expected(0), (std::vector<std::string>{"10A", "20C", "30G!"}));
    EXPECT_EQ(tree.expected(1), (std::vector<std::string>{"10A", "30G"}));
    EXPECT_EQ(tree.expected(2), (std::vector<std::string>{"10A!"}));
    EXPECT_EQ(tree.depth(2), 2);
}

TEST(PhylotreeTable, AncestorsAndContainment) {
    const Phylotree tree = hand_phylotree();
    const HaplogroupId a1a = *tree.find("A1a"), a = *tree.find("A"), b = *tree.find("B");
    EXPECT_EQ(tree.name(tree.common_ancestor(a1a, a)), "A");
    EXPECT_EQ(tree.name(tree.common_ancestor(a1a, b)), "root");
    EXPECT_TRUE(tree.contains(a, a1a));
    EXPECT_TRUE(tree.contains(a, a));
    EXPECT_FALSE(tree.contains(a1a, a));
    EXPECT_FALSE(tree.find("Z"));
}

TEST(PhylotreeTable, RejectsMalformedTablesNamingSourceAndLine) {
    const struct {
        const char* table;
        const char* weights;
        const char* message;
    } cases[] = {
        {"r\t\t10A\nr\tr\t\n", "10A\t1\n", "t line 2: haplogroup \"r\" appears twice"},
        {"r\t\t10A\nx\tq\t\n", "10A\t1\n", "t line 2: parent \"q\" is not listed before"},
        {"r\tq\t10A\n", "10A\t1\n", "t line 1: only the first haplogroup, the root, has no parent"},
        {"r\t10A\n", "10A\t1\n", "t line 1: expected three tab-separated fields"},
        {"r\t\t10Q\n", "", "t line 1: \"10Q\" is not a mutation in PhyloTree notation"},
        {"r\t\t10A 20C\n", "10A\t1\n", "t weights: no weight for \"20C\", which haplogroup \"r\" expects"},
        {"r\t\t10A\n", "10A\tmany\n", "t weights line 1: expected a mutation, a tab and a weight"},
        {"# only a comment\n", "", "t: the haplogroup table is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        try {
            Phylotree::parse(c.table, c.weights, "t");
            ADD_FAILURE() << "no error";
        } catch (const KeldoError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}
