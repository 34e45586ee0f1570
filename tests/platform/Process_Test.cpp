/*
 * Exercises the process runner. run_process collects stdout, stderr and a status in a working
 * folder under an optional time limit. The lower-level calls are start_process, which returns a
 * pid at once, exit_status, which polls, and wait_process, which waits up to a limit. The tests
 * check exit codes, signals, the timeout error, a missing executable and redirection of output
 * into files.
 */
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/Process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

TEST(Process, CollectsBothStreamsAndTheExitCodeInTheGivenFolder) {
    const testing::TempFolder folder;
    write_file_atomically(folder / "here.txt", "x");
    // The shell runs inside the folder, so ls lists only the file written just before.
    const auto run = run_process({"sh", "-c", "ls; echo oops >&2; exit 3"}, folder.path());
    EXPECT_EQ(run.out, "here.txt\n");
    EXPECT_EQ(run.err, "oops\n");
    EXPECT_EQ(run.status.code, 3);
    EXPECT_FALSE(run.status.succeeded());
    EXPECT_EQ(run.status.describe(), "exit status 3");
}

TEST(Process, ReadsNothingFromStandardInput) {
    // cat returns empty output within the limit, which shows it sees end of input at once rather
    // than waiting on an open stdin.
    EXPECT_EQ(run_process({"cat"}, {}, 10s).out, "");
}

TEST(Process, AnOverrunningProgramIsKilled) {
    try {
        run_process({"sleep", "30"}, {}, 200ms);
        ADD_FAILURE() << "sleep was not stopped";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("sleep did not finish within 200 ms"));
    }
    // Neither poll nor a short wait reports a status while sleep still runs. Both return an empty
    // result instead of throwing.
    const auto pid = start_process({"sleep", "30"});
    EXPECT_FALSE(exit_status(pid));
    EXPECT_FALSE(wait_process(pid, 100ms));
}

TEST(Process, ASignalIsReportedAsSuch) {
    // The shell sends SIGKILL to itself, so the status records signal 9 rather than an exit code.
    const auto run = run_process({"sh", "-c", "kill -9 $$"});
    EXPECT_EQ(run.status.signal, 9);
    EXPECT_EQ(run.status.describe(), "signal 9");
}

TEST(Process, AMissingProgramNamesItself) {
    try {
        start_process({"/nonexistent/converter"});
        ADD_FAILURE() << "a missing program started";
    } catch (const std::system_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("cannot run /nonexistent/converter"));
        // The system_error carries the errno from the failed start, here ENOENT.
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
}

TEST(Process, WritesOutputToFilesWhenAsked) {
    const testing::TempFolder folder;
    const auto pid = start_process({"sh", "-c", "echo out; echo err >&2"},
                                   {.out_file = folder / "o", .err_file = folder / "e"});
    const auto status = wait_process(pid, 10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->succeeded());
    EXPECT_EQ(read_file(folder / "o"), "out\n");
    EXPECT_EQ(read_file(folder / "e"), "err\n");
}

} // namespace
} // namespace varnelo
