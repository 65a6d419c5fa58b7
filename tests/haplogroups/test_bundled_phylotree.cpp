#include <gtest/gtest.h>

#include "haplogroups/bundled_phylotree.h"

TEST(BundledPhylotree, LoadsBuild17RootedAtMtMrca) {
    const Phylotree& tree = bundled_phylotree();
    EXPECT_EQ(tree.size(), 5435);
    EXPECT_EQ(tree.name(0), "mt-MRCA");
}
