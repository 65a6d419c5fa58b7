#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "containers/text_rows.h"

using namespace keldo;

// Rows of every size, from empty to larger than any block the arena makes on its own, keep
// their texts exactly, each with its terminator, while many more rows are added after them.
TEST(TextRows, KeepsEveryRowAcrossManyBlocks) {
    std::mt19937 rng(5);
    std::vector<std::string> texts;
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{16569}, std::size_t{65} << 20})
        texts.emplace_back(length, 'G');
    while (texts.size() < 1000) texts.emplace_back(1 + rng() % 20000, "ACGTN"[rng() % 5]);
    for (std::string& text : texts)
        if (!text.empty()) text.back() = 'T';  // a last byte that differs from the others

    TextRows rows;
    for (std::size_t r = 0; r < texts.size(); ++r) rows.assign(r, texts[r].data(), texts[r].size());
    ASSERT_EQ(rows.size(), texts.size());
    for (std::size_t r = 0; r < texts.size(); ++r) ASSERT_EQ(std::string(rows[r]), texts[r]) << "row " << r;
}

TEST(TextRows, RowsNeverSetAreNullAndASetRowCanBeReplaced) {
    TextRows rows;
    rows.assign(3, "ACGT", 2);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(rows[r], nullptr);
    EXPECT_STREQ(rows[3], "AC");
    rows.assign(3, "TTTTT", 5);
    EXPECT_STREQ(rows[3], "TTTTT");
}
