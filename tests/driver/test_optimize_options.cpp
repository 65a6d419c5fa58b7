// --optimize-seconds takes any number of seconds from 0 up, infinity included; anything
// else is a usage error that quotes the value.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "driver/optimize_stage.h"

using namespace keldo;

namespace {

CommandLine with_seconds(const std::string& value) {
    CommandLine line;
    line.options.emplace_back("optimize-seconds", value);
    return line;
}

}  // namespace

TEST(OptimizeOptions, TakesEveryBudgetFromZeroToInfinity) {
    const struct {
        const char* text;
        double seconds;
    } taken[] = {{"0", 0}, {"2.5", 2.5}, {"1e10", 1e10}, {"1e99", 1e99}, {"inf", INFINITY}, {"infinity", INFINITY}};
    for (const auto& c : taken) {
        SCOPED_TRACE(c.text);
        const OptimizeRequest request = optimize_request_from(with_seconds(c.text), false);
        EXPECT_TRUE(request.wanted);
        EXPECT_EQ(request.seconds, c.seconds);
    }
}

TEST(OptimizeOptions, RefusesWhatIsNoBudget) {
    for (const char* text : {"nan", "NaN", "-1", "-inf", "", "10s", "1e999x"}) {
        SCOPED_TRACE(text);
        try {
            optimize_request_from(with_seconds(text), false);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("option \"--optimize-seconds\" needs a number of seconds, 0 or more, not \"") + text + "\"");
        }
    }
}
