#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace varnelo::nlp {

// Lower-cases ASCII letters only. Tokens and corpus words go through here by the million, and
// the English rules that compare them only need ASCII; other bytes pass unchanged.
inline std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

} // namespace varnelo::nlp
