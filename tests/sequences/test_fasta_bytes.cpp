#include <gtest/gtest.h>

#include <string>

#include "sequences/fasta_bytes.h"

using namespace keldo;

// Eight bytes at once agree with the byte table: every byte value, at every position among
// letters of both cases, is taken (and folded) exactly when the table calls it a letter.
TEST(FastaBytes, EightAtOnceAgreeWithTheByteTable) {
    for (int position = 0; position < 8; ++position) {
        for (int value = 0; value < 256; ++value) {
            std::string bytes = "aCgTnRyZ";
            bytes[static_cast<std::size_t>(position)] = static_cast<char>(value);
            std::string expected;
            for (char c : bytes) expected += upper_case_letter(c);
            const bool all_letters = expected.find('\0') == std::string::npos;
            char out[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
            ASSERT_EQ(upper_case_letters8(bytes.data(), out), all_letters) << "byte " << value << " at " << position;
            EXPECT_EQ(std::string(out, 8), all_letters ? expected : "########") << "byte " << value << " at " << position;
        }
    }
}
