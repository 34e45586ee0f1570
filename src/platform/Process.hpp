#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace varnelo {

struct ProcessResult {
    int exit_status = -1; // the exit code; -1 when a signal ended the program
    std::string out;
    std::string err;
};

// Runs arguments[0], looked up on PATH, with this argument vector: never through a shell, so no
// argument is ever interpreted. Standard input is /dev/null; both output streams are collected.
// Throws when the program cannot be started, overruns `time_limit` or writes more than
// `max_output` bytes to either stream; it is killed first in the last two cases.
ProcessResult run_process(const std::vector<std::string>& arguments,
                          std::chrono::milliseconds time_limit, std::size_t max_output);

} // namespace varnelo
