#pragma once

// What every harness shares: the fuzzer's bytes as text, and an in-memory file for readers that
// only take a path.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace varnelo::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input as a file in memory, reached through /proc/self/fd: a file on disk rewritten for
// every input costs more than the reader that takes it, and leaves nothing behind for parallel
// jobs to trip over. The readers open the path afresh, so each sees the whole input from its
// start.
inline std::string memory_file(const std::uint8_t* data, std::size_t size) {
    static const int fd = [] {
        const int created = ::memfd_create("varnelo-fuzz", 0);
        if (created < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return created;
    }();
    std::size_t written = 0;
    if (::ftruncate(fd, 0) != 0) {
        std::perror("ftruncate");
        std::abort();
    }
    while (written < size) {
        const auto n = ::pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        if (n <= 0) {
            std::perror("pwrite");
            std::abort();
        }
        written += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace varnelo::fuzz
