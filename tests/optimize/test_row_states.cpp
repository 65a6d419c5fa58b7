#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimize/fitch.h"

using namespace keldo;

using namespace parsimony;

// The states read from the rows on demand equal those of row_states cell by cell: gaps before
// the first and after the last letter missing, inner gaps a state (or missing when only
// substitutions count), N and ambiguity codes missing, lower case as upper case.
TEST(RowStates, SameAsRowStatesWithGapsAsAskedFor) {
    const std::vector<std::string> rows = {"--ACg-TN--", "ACGTACGTAC", "----------", "R-a--YT--C"};
    const RowStates with_gaps(rows, false);
    const RowStates substitutions(rows, true);
    ASSERT_EQ(with_gaps.size(), 4);
    for (int id = 0; id < 4; ++id) {
        const std::vector<StateSet> expected = row_states(rows[id]);
        for (int c = 0; c < static_cast<int>(rows[id].size()); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << id << ", column " << c);
            EXPECT_EQ(with_gaps.at(id, c), expected[c]);
            EXPECT_EQ(substitutions.at(id, c), expected[c] == gap_state ? missing : expected[c]);
        }
    }
    EXPECT_EQ(with_gaps.at(0, 5), gap_state);
    EXPECT_EQ(substitutions.at(0, 5), missing);
}
