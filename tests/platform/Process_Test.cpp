#include "platform/Process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

TEST(RunProcess, PassesArgumentsVerbatimAndCollectsBothStreams) {
    // No shell sees the arguments: quotes, semicolons and $ stay as they are.
    const auto echoed = run_process({"echo", "a b; $HOME 'q'"}, 10s, 1024);
    EXPECT_EQ(echoed.exit_status, 0);
    EXPECT_EQ(echoed.out, "a b; $HOME 'q'\n");

    const auto failed = run_process({"ls", "/no/such/folder"}, 10s, 1024);
    EXPECT_NE(failed.exit_status, 0);
    EXPECT_THAT(failed.err, HasSubstr("/no/such/folder"));
    EXPECT_EQ(failed.out, "");
}

TEST(RunProcess, RefusesWhatCannotStartOverrunsOrFloods) {
    EXPECT_THAT([] { run_process({"no-such-program-here"}, 10s, 1024); },
                ThrowsMessage<std::runtime_error>(HasSubstr("cannot run no-such-program-here")));
    EXPECT_THAT(
        [] {
            run_process({"sleep", "30"}, 200ms, 1024);
        },
        ThrowsMessage<std::runtime_error>(HasSubstr("sleep did not finish within 200 ms")));
    EXPECT_THAT([] { run_process({"yes"}, 10s, 4096); },
                ThrowsMessage<std::runtime_error>(HasSubstr("yes wrote more than 4096 bytes")));
}

} // namespace
} // namespace varnelo
