#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/progress_line.h"

using namespace keldo;

namespace {

TEST(ProgressLine, Text) {
    const struct {
        int done, total;
        double elapsed;
        const char* text;
    } cases[] = {
        {12345, 50000, 40.0, "placed 12,345 of 50,000 genomes, 2 min left"},
        {5, 10, 3.0, "placed 5 of 10 genomes, 3 s left"},
        {999, 1000, 999.0, "placed 999 of 1,000 genomes, 1 s left"},
        {0, 7, 2.5, "placed 0 of 7 genomes"},
        {7, 7, 9.0, "placed 7 of 7 genomes"},
        {1000000, 2000000, 10.0, "placed 1,000,000 of 2,000,000 genomes, 10 s left"},
    };
    for (const auto& c : cases) EXPECT_EQ(progress_text(c.done, c.total, c.elapsed), c.text);
}

// Nothing in the first two seconds, then at most one drawing per quarter second, each over
// the last; clear() removes a drawn line and nothing else.
TEST(ProgressLine, DrawsLateRarelyAndInPlace) {
    double now = 100.0;
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    {
        ProgressLine line(10, out, [&] { return now; });
        for (double t : {100.5, 101.9}) {
            now = t;
            line.update(1);
        }
        now = 102.0;
        line.update(4);  // drawn: 2 s for 4, so 3 s for the other 6
        now = 102.1;
        line.update(5);  // too soon after the last
        now = 102.5;
        line.update(5);
        line.clear();
        line.clear();
    }
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, size),
              "\rplaced 4 of 10 genomes, 3 s left\x1b[K"
              "\rplaced 5 of 10 genomes, 3 s left\x1b[K"
              "\r\x1b[K");
    std::free(buffer);
}

}  // namespace
