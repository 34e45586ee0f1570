#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnelo {

// "10 MB": how the size limits are named in messages.
std::string megabytes(std::size_t bytes);

// Throws "PATH: refused: its WHAT is larger than N MB" when `size` passes `limit`.
void refuse_larger_than(const std::string& path, std::size_t size, std::size_t limit,
                        std::string_view what);

} // namespace varnelo
