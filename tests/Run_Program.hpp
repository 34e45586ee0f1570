#pragma once

#include "platform/Process.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace varnelo::testing {

// Runs one of the built programs in `workdir`, collecting both streams.
inline ProcessResult run_program(const std::filesystem::path& program,
                                 std::vector<std::string> args,
                                 const std::filesystem::path& workdir = {}) {
    args.insert(args.begin(), program.string());
    return run_process(args, workdir);
}

} // namespace varnelo::testing
