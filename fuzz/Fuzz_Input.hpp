#pragma once

// What every harness shares: the fuzzer's bytes as text, and a scratch file for readers that
// only take a path.

#include "platform/Files.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace varnelo::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// One file per process under the system's temporary folder, rewritten for every input; the
// process id keeps parallel fuzzing jobs apart.
inline std::filesystem::path scratch_file(std::string_view extension) {
    return std::filesystem::temp_directory_path() /
           ("varnelo-fuzz-" + std::to_string(::getpid()) + std::string(extension));
}

inline std::filesystem::path write_scratch(const std::uint8_t* data, std::size_t size,
                                           std::string_view extension) {
    auto path = scratch_file(extension);
    write_file_atomically(path, as_text(data, size));
    return path;
}

} // namespace varnelo::fuzz
