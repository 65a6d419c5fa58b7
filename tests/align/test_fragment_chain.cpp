#include <gtest/gtest.h>

#include <string>

#include "support/edit_script.h"
#include "align/fragment_chain.h"

using namespace keldo;

using edit_script::Runs;
using edit_script::RunsOf;

TEST(FragmentChain, InsertPutsEachRunInFrontWithoutMerging) {
    FragmentChain chain;
    chain.insert(BLK, 5);
    ASSERT_NE(chain.head, nullptr);
    EXPECT_EQ(chain.head->next, nullptr);

    chain.insert(DEL, 2);
    chain.insert(POI, 1);
    EXPECT_EQ(RunsOf(chain), (Runs{{POI, 1}, {DEL, 2}, {BLK, 5}}));

    FragmentChain same;
    same.insert(BLK, 3);
    same.insert(BLK, 4);
    EXPECT_EQ(RunsOf(same), (Runs{{BLK, 4}, {BLK, 3}}));
}

TEST(FragmentChain, FreeFragmentEmptiesAndAllowsRefill) {
    FragmentChain chain;
    chain.FreeFragment();
    EXPECT_EQ(chain.head, nullptr);

    chain.insert(INS, 1);
    chain.insert(DEL, 2);
    chain.FreeFragment();
    EXPECT_EQ(chain.head, nullptr);

    chain.insert(BLK, 9);
    EXPECT_EQ(RunsOf(chain), (Runs{{BLK, 9}}));
}

TEST(FragmentChain, PrintListsValidRunsFromTheHead) {
    FragmentChain chain;
    chain.insert(BLK, 5);
    chain.insert(DEL, 2);
    chain.insert(POI, 1);
    testing::internal::CaptureStdout();
    chain.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "POI length: 1\nDEL length: 2\nBLK length: 5\n");

    FragmentChain odd;
    odd.insert(INS, 57);
    odd.insert(7, 3);  // not a run kind: skipped
    odd.insert(BLK, 57);
    testing::internal::CaptureStdout();
    odd.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BLK length: 57\nINS length: 57\n");
}
