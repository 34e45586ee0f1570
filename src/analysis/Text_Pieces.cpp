/*
 * Small helpers over UTF-8 bytes: decoding the code point at or before a byte offset, telling word
 * and space code points apart by Unicode category, and splitting, trimming, joining, replacing and
 * stripping ASCII punctuation. Every scan goes through decode, which reads a malformed byte as a
 * one-byte code point of its own value, so offsets always move forward and no input makes a helper
 * fail.
 */
#include "analysis/Text_Pieces.hpp"

#include <utf8proc.h>

namespace varnelo::text_pieces {

namespace {

// Malformed bytes decode as themselves, so a stray byte is never a word character and no
// search ever throws half-way through a text.
char32_t decode(std::string_view s, std::size_t pos, std::size_t* length) {
    utf8proc_int32_t cp = 0;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + pos),
                                    static_cast<utf8proc_ssize_t>(s.size() - pos), &cp);
    // A length of one keeps callers advancing by a byte past an invalid or truncated sequence.
    if (n <= 0) {
        *length = 1;
        return static_cast<unsigned char>(s[pos]);
    }
    *length = static_cast<std::size_t>(n);
    return static_cast<char32_t>(cp);
}

} // namespace

bool is_word_code_point(char32_t cp) {
    if (cp < 0x80) {
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
               cp == '_';
    }
    // Beyond ASCII, letters of every case and numbers of every kind count as word characters, so
    // "é" and "²" do, while combining marks do not and split a word.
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
    // The next-line code point 0x85 is a control character rather than a separator, so it is
    // tested apart from the categories.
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
        // Returns 0, which is neither a word nor a space code point, so the start of a text acts
        // as a boundary.
        return 0;
    }
    std::size_t start = pos - 1;
    // A UTF-8 sequence is at most four bytes, so at most three continuation bytes are stepped back
    // over.
    while (start > 0 && is_continuation_byte(s[start]) && pos - start < 4) {
        --start;
    }
    std::size_t length = 0;
    const auto cp = decode(s, start, &length);
    // If the sequence found does not end exactly at `pos`, the byte just before `pos` is taken
    // alone, the same as decode does with a malformed byte.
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
    // Each maximal run of non-space code points becomes one piece; empty or all-space input gives
    // no pieces.
    while (pos < s.size()) {
        std::size_t length = 0;
        const auto cp = decode(s, pos, &length);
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
            // An `end` of 0 means no non-space code point has been seen yet, since any such code
            // point ends at offset 1 or later; all-space input gives an empty string.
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
        if (end == std::string_view::npos) {
            // There is always at least one piece: "" gives one empty piece, and "a  b" gives "a",
            // "" and "b".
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
    // An empty `from` would be found again at the same offset forever, so the text comes back
    // unchanged.
    if (from.empty()) {
        return std::string(s);
    }
    std::string out;
    std::size_t start = 0;
    // The search resumes after each replaced occurrence, so matches never overlap: "aaa" with "aa"
    // replaced by "b" gives "ba".
    for (auto pos = s.find(from); pos != std::string_view::npos; pos = s.find(from, start)) {
        out.append(s.substr(start, pos - start));
        out.append(to);
        start = pos + from.size();
    }
    out.append(s.substr(start));
    return out;
}

bool is_ascii_punctuation(char c) {
    // These four ranges are the 32 printable ASCII characters that are neither letters, digits nor
    // space; bytes of multibyte UTF-8 sequences fall in none of them and are kept.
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
    // Running one step past the end with kind none closes the last run; spaces end a run and are
    // dropped, so "hi, there!?" gives "hi", ",", "there" and "!?".
    while (pos <= s.size()) {
        Kind kind = Kind::none;
        std::size_t length = 1;
        if (pos < s.size()) {
            const auto cp = decode(s, pos, &length);
            kind = is_word_code_point(cp)    ? Kind::word
                   : is_space_code_point(cp) ? Kind::none
                                             : Kind::mark;
        }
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

} // namespace varnelo::text_pieces
