#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace varnelo {

// For the quick passes that bound a crafted XML file before a parser sees it: where the text goes
// on after the comment, CDATA section or processing instruction starting at `at`, or nothing when
// none starts there. One left open runs to the end of the text.
inline std::optional<std::size_t> past_comment_cdata_or_pi(std::string_view text, std::size_t at) {
    const auto rest = text.substr(at);
    for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"<!--", "-->"},
                                      {"<![CDATA[", "]]>"},
                                      {"<?", "?>"}}) {
        if (rest.starts_with(open)) {
            const auto found = text.find(close, at + open.size());
            return found == std::string_view::npos ? text.size() : found + close.size();
        }
    }
    return std::nullopt;
}

} // namespace varnelo
