#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// Unicode-aware lower-casing of UTF-8 text (every code point through its simple lower-case
// mapping). Invalid UTF-8 is an error naming the offending byte offset.
std::string to_lower(std::string_view utf8);

// Compatibility decomposition (NFKD) of UTF-8 text.
std::string nfkd(std::string_view utf8);

// Greedy line filling for labels: lines of at most `width` characters, broken at blanks or after
// the hyphen of a hyphenated word; a word longer than `width` is cut. Blanks at the line breaks
// are dropped. Widths count code points.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width);

} // namespace varnelo
