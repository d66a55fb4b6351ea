// TARVEL_LINE_TIMINGS: the shortened timings tests give tarvel-cli, and the texts it refuses.
#include <gtest/gtest.h>

#include "cli/test_timings.h"

namespace tarvel::cli {
namespace {

// Checks parseLineTimings from both sides: a well-formed list gives timings whose unnamed fields
// equal those of a default LineTimings, while one bad entry makes the whole text give no value,
// even when a valid input=20 stands beside it.
TEST(LineTimingsText, NamedTimingsAreTakenAndTheRestKeepTheirDefaults) {
    const std::optional<LineTimings> some = parseLineTimings("input=20,search=10");
    ASSERT_TRUE(some);
    EXPECT_EQ(some->inputMs, 20);
    EXPECT_EQ(some->searchPauseMs, 10);
    EXPECT_EQ(some->outputMs, LineTimings{}.outputMs);
    EXPECT_EQ(some->pollingMs, LineTimings{}.pollingMs);

    // The ends of the range are both accepted here, 1 and 60000; the refusals below try their
    // neighbours, 0 and 60001.
    const std::optional<LineTimings> all =
        parseLineTimings("output=1,polling=60000,input=7,input=8");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->outputMs, 1);
    EXPECT_EQ(all->pollingMs, 60000);
    EXPECT_EQ(all->inputMs, 8); // the later one wins
}

TEST(LineTimingsText, AnythingElseIsRefusedWhole) {
    for (const char *text : {"", "input", "input=", "input=0", "input=-5", "input=60001",
                             "input=20ms", "input= 20", "Input=20", "speed=20", "input=20,",
                             ",input=20", "input=20;search=10", "input=99999999999999999999"})
        EXPECT_FALSE(parseLineTimings(text)) << text;
}

} // namespace
} // namespace tarvel::cli
