/*
 * Provides the UTF-8 text helpers the analyses share, built on utf8proc. Code points are decoded
 * on two paths: for_each_code_point throws on invalid UTF-8 and drives to_lower, while the private
 * decode never throws and drives code_point_before, code_point_at, split_whitespace, trim and
 * word_and_mark_runs. wrap_text fills lines greedily from the pieces that chunks cuts, measuring
 * them with code_points and cutting over-wide words with prefix_bytes. No function keeps state
 * between calls.
 */
#include "platform/Text.hpp"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utf8proc.h>

namespace varnelo {

namespace {

// Throws at the first invalid sequence with its byte offset, before visiting anything after it.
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
    // utf8proc_encode_char writes at most four bytes and returns how many, so buf holds any code
    // point.
    const auto len = utf8proc_encode_char(cp, buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
}

} // namespace

void require_utf8(std::string_view name, std::string_view text) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t pos = 0;
    while (pos < size) {
        utf8proc_int32_t code_point = 0;
        // Same walk as for_each_code_point, only to find the first bad offset; the message carries
        // the caller's name for the text.
        const auto length = utf8proc_iterate(bytes + pos, size - pos, &code_point);
        if (length < 0) {
            throw std::runtime_error(std::string(name) +
                                     ": not UTF-8 text (invalid byte at offset " +
                                     std::to_string(pos) + ")");
        }
        pos += length;
    }
}

std::string to_lower(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for_each_code_point(utf8, [&](utf8proc_int32_t cp) {
        // ASCII is lowered directly without the Unicode table; other code points take utf8proc's
        // one-to-one lower-case mapping, e.g. "Ä" to "ä".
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
    // COMPAT with DECOMPOSE is NFKD. utf8proc_map allocates result with malloc, and owner frees it
    // with std::free once it is copied into the returned string.
    const auto len =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                     static_cast<utf8proc_ssize_t>(utf8.size()), &result,
                     static_cast<utf8proc_option_t>(UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE));
    // A negative length is a utf8proc error code, turned into its message.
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
        // One per byte that is not a continuation byte, so one per code point: "naïve" has 6 bytes
        // and 5 code points.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

// Byte length of the first `count` code points of `s`.
std::size_t prefix_bytes(std::string_view s, std::size_t count) {
    std::size_t pos = 0;
    while (pos < s.size() && count > 0) {
        // Steps past one lead byte and its continuation bytes per code point:
        // prefix_bytes("héllo", 2) is 3. A count past the end stops at s.size().
        ++pos;
        while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) {
            ++pos;
        }
        --count;
    }
    return pos;
}

bool is_alpha(char c) {
    // ASCII only, so a hyphen between letters of other scripts is no break point.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Runs of blanks, and words split after each hyphen that joins two letters.
std::vector<std::string> chunks(std::string_view text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        // A run of blanks of any length becomes a single " " chunk.
        if (is_blank(text[pos])) {
            while (end < text.size() && is_blank(text[end])) {
                ++end;
            }
            out.emplace_back(" ");
        } else {
            while (end < text.size() && !is_blank(text[end])) {
                // Only a hyphen between two ASCII letters breaks, and it stays with the first
                // part: "well-known  word" gives "well-", "known", " ", "word".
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
    // Drops trailing blanks, keeps only a non-empty line and resets for the next one.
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
        // A word that does not fit ends the line; a blank is handled below instead.
        if (line_width + w > width && chunk != " ") {
            finish_line();
        }
        // A word wider than a line is cut into pieces of exactly width code points, each a line of
        // its own, and the rest goes on: width 4 and "abcdefghij" give "abcd", "efgh", then "ij".
        while (w > width) {
            const auto cut = prefix_bytes(chunk, width);
            lines.push_back(chunk.substr(0, cut));
            chunk.erase(0, cut);
            w -= width;
        }
        // A blank that would overflow ends the line and is dropped: width 6 and "a long-winded
        // text" give "a", "long-", "winded", "text".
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

std::string local_name(std::string_view iri) {
    // The first "#" wins over any slash: "a#b/c" gives "b/c", while "a/b/c" gives "c".
    if (const auto hash = iri.find('#'); hash != std::string_view::npos) {
        return std::string(iri.substr(hash + 1));
    }
    if (const auto slash = iri.rfind('/'); slash != std::string_view::npos) {
        return std::string(iri.substr(slash + 1));
    }
    return std::string(iri);
}

namespace {

// Malformed bytes decode as themselves, so a stray byte is never a word character and no
// search ever throws half-way through a text.
char32_t decode(std::string_view s, std::size_t pos, std::size_t* length) {
    utf8proc_int32_t cp = 0;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + pos),
                                    static_cast<utf8proc_ssize_t>(s.size() - pos), &cp);
    // Length 1 on failure keeps every caller moving forward by one byte.
    if (n <= 0) {
        *length = 1;
        return static_cast<unsigned char>(s[pos]);
    }
    *length = static_cast<std::size_t>(n);
    return static_cast<char32_t>(cp);
}

} // namespace

bool is_word_code_point(char32_t cp) {
    // ASCII is decided directly; other code points count when their Unicode category is a letter
    // or a number, so combining marks are not word characters.
    if (cp < 0x80) {
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
               cp == '_';
    }
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
        return true;
    default:
        return false;
    }
}

bool is_space_code_point(char32_t cp) {
    if (cp < 0x80) {
        return cp == ' ' || (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x1F);
    }
    // U+0085 is a control character by category, not a separator, so it is named on its own.
    if (cp == 0x85) {
        return true;
    }
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
        return true;
    default:
        return false;
    }
}

char32_t code_point_before(std::string_view s, std::size_t pos) {
    if (pos == 0) {
        return 0;
    }
    std::size_t start = pos - 1;
    // Steps back over at most three continuation bytes to where the sequence starts.
    while (start > 0 && is_continuation_byte(s[start]) && pos - start < 4) {
        --start;
    }
    std::size_t length = 0;
    const auto cp = decode(s, start, &length);
    // The decoded sequence must end exactly at pos, else the last byte alone is returned. In "aé"
    // with pos 3, start moves from 2 to 1 and the two-byte é is returned.
    return start + length == pos ? cp : static_cast<unsigned char>(s[pos - 1]);
}

char32_t code_point_at(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) {
        return 0;
    }
    std::size_t length = 0;
    return decode(s, pos, &length);
}

std::vector<std::string> split_whitespace(std::string_view s) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    std::size_t start = std::string_view::npos;
    while (pos < s.size()) {
        std::size_t length = 0;
        const auto cp = decode(s, pos, &length);
        // Each space code point closes the open piece, and a run of them opens none, so no piece
        // is empty.
        if (is_space_code_point(cp)) {
            if (start != std::string_view::npos) {
                out.emplace_back(s.substr(start, pos - start));
                start = std::string_view::npos;
            }
        } else if (start == std::string_view::npos) {
            start = pos;
        }
        pos += length;
    }
    if (start != std::string_view::npos) {
        out.emplace_back(s.substr(start));
    }
    return out;
}

std::string trim(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t length = 0;
        const bool space = is_space_code_point(decode(s, pos, &length));
        if (!space) {
            // end stays 0 until the first non-space code point, so begin is set there once; each
            // later non-space moves end past itself. Text of white space only gives begin = end =
            // 0 and an empty string.
            if (end == 0) {
                begin = pos;
            }
            end = pos + length;
        }
        pos += length;
    }
    return std::string(s.substr(begin, end - begin));
}

std::vector<std::string> split_at(std::string_view s, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto end = s.find(separator, start);
        // The tail after the last separator is always added: "a,,b" gives "a", "", "b"; "a," gives
        // "a", ""; and "" gives one empty piece.
        if (end == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            return out;
        }
        out.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += pieces[i];
    }
    return out;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    // An empty pattern would match at every position without advancing, so s comes back unchanged.
    if (from.empty()) {
        return std::string(s);
    }
    std::string out;
    std::size_t start = 0;
    for (auto pos = s.find(from); pos != std::string_view::npos; pos = s.find(from, start)) {
        out.append(s.substr(start, pos - start));
        out.append(to);
        // Searching resumes after the replaced match, so "aaa" with "aa" to "b" gives "ba".
        start = pos + from.size();
    }
    out.append(s.substr(start));
    return out;
}

bool is_ascii_punctuation(char c) {
    // Bytes of multi-byte UTF-8 sequences fall in none of these ranges, so
    // remove_ascii_punctuation keeps them.
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

std::string remove_ascii_punctuation(std::string_view s, bool keep_hyphen) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        if (!is_ascii_punctuation(c) || (keep_hyphen && c == '-')) {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<std::string> word_and_mark_runs(std::string_view s) {
    enum class Kind { none, word, mark };
    std::vector<std::string> out;
    Kind current = Kind::none;
    std::size_t start = 0;
    std::size_t pos = 0;
    // The loop runs one step past the end with kind none, which flushes the last run.
    while (pos <= s.size()) {
        Kind kind = Kind::none;
        std::size_t length = 1;
        if (pos < s.size()) {
            const auto cp = decode(s, pos, &length);
            kind = is_word_code_point(cp)    ? Kind::word
                   : is_space_code_point(cp) ? Kind::none
                                             : Kind::mark;
        }
        // A change of kind closes the open run; white space has kind none, so it separates runs
        // and is never emitted: "a b" gives "a", "b".
        if (kind != current) {
            if (current != Kind::none) {
                out.emplace_back(s.substr(start, pos - start));
            }
            current = kind;
            start = pos;
        }
        pos += length;
    }
    return out;
}

bool is_ascii_lower_letter(char c) {
    return c >= 'a' && c <= 'z';
}

} // namespace varnelo
