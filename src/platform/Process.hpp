#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace varnelo {

// How a child process ended.
struct ExitStatus {
    int code = -1;  // the exit code; -1 when a signal ended it
    int signal = 0; // the signal that ended it, or 0
    bool succeeded() const { return signal == 0 && code == 0; }
    // "exit status 2" or "signal 9", for messages.
    std::string describe() const;
};

struct SpawnOptions {
    std::filesystem::path workdir{};  // empty: the current folder
    std::filesystem::path out_file{}; // empty: standard output is inherited
    std::filesystem::path err_file{}; // empty: standard error is inherited
};

// Starts `argv[0]` (searched on PATH) with the argument vector, never through a shell, reading
// nothing from standard input. A std::system_error names the program and why it could not start.
pid_t start_process(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// How the process ended, or nullopt while it still runs.
std::optional<ExitStatus> exit_status(pid_t pid);

// Waits at most `limit` for the process to end; one that overruns is killed and gives nullopt.
std::optional<ExitStatus> wait_process(pid_t pid, std::chrono::milliseconds limit);

struct ProcessResult {
    ExitStatus status;
    std::string out;
    std::string err;
};

// Runs a program to its end as start_process does, collecting both output streams. A program
// still running after `limit` is killed, and the error says so.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::filesystem::path& workdir = {},
                          std::chrono::milliseconds limit = std::chrono::minutes(10));

} // namespace varnelo
