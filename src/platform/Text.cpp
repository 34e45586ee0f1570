#include "platform/Text.hpp"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utf8proc.h>

namespace varnelo {

namespace {

template <class Visit> void for_each_code_point(std::string_view utf8, Visit visit) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    utf8proc_ssize_t pos = 0;
    const auto size = static_cast<utf8proc_ssize_t>(utf8.size());
    while (pos < size) {
        utf8proc_int32_t cp = 0;
        const auto len = utf8proc_iterate(bytes + pos, size - pos, &cp);
        if (len < 0) {
            throw std::runtime_error("invalid UTF-8 at byte " + std::to_string(pos));
        }
        visit(cp);
        pos += len;
    }
}

void append_code_point(std::string& out, utf8proc_int32_t cp) {
    utf8proc_uint8_t buf[4];
    const auto len = utf8proc_encode_char(cp, buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
}

} // namespace

std::string to_lower(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for_each_code_point(utf8, [&](utf8proc_int32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp));
        } else {
            append_code_point(out, utf8proc_tolower(cp));
        }
    });
    return out;
}

std::string nfkd(std::string_view utf8) {
    utf8proc_uint8_t* result = nullptr;
    const auto len =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                     static_cast<utf8proc_ssize_t>(utf8.size()), &result,
                     static_cast<utf8proc_option_t>(UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE));
    if (len < 0) {
        throw std::runtime_error(std::string("cannot decompose text: ") + utf8proc_errmsg(len));
    }
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(result, &std::free);
    return std::string(reinterpret_cast<const char*>(result), static_cast<std::size_t>(len));
}

namespace {

std::size_t code_points(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

// Byte length of the first `count` code points of `s`.
std::size_t prefix_bytes(std::string_view s, std::size_t count) {
    std::size_t pos = 0;
    while (pos < s.size() && count > 0) {
        ++pos;
        while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) {
            ++pos;
        }
        --count;
    }
    return pos;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Runs of blanks, and words split after each hyphen that joins two letters.
std::vector<std::string> chunks(std::string_view text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        if (is_blank(text[pos])) {
            while (end < text.size() && is_blank(text[end])) {
                ++end;
            }
            out.emplace_back(" ");
        } else {
            while (end < text.size() && !is_blank(text[end])) {
                const bool joining_hyphen = text[end] == '-' && end > pos &&
                                            is_alpha(text[end - 1]) && end + 1 < text.size() &&
                                            is_alpha(text[end + 1]);
                ++end;
                if (joining_hyphen) {
                    break;
                }
            }
            out.emplace_back(text.substr(pos, end - pos));
        }
        pos = end;
    }
    return out;
}

} // namespace

std::vector<std::string> wrap_text(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t line_width = 0;
    const auto finish_line = [&] {
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        line.clear();
        line_width = 0;
    };
    for (std::string chunk : chunks(text)) {
        if (chunk == " " && line.empty()) {
            continue;
        }
        auto w = code_points(chunk);
        if (line_width + w > width && chunk != " ") {
            finish_line();
        }
        while (w > width) {
            const auto cut = prefix_bytes(chunk, width);
            lines.push_back(chunk.substr(0, cut));
            chunk.erase(0, cut);
            w -= width;
        }
        if (chunk == " " && line_width + 1 > width) {
            finish_line();
            continue;
        }
        line += chunk;
        line_width += w;
    }
    finish_line();
    return lines;
}

} // namespace varnelo
