#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// Unicode-aware lower-casing of UTF-8 text (every code point through its simple lower-case
// mapping). Invalid UTF-8 is an error naming the offending byte offset.
std::string to_lower(std::string_view utf8);

// Throws "NAME: not UTF-8 text (invalid byte at offset N)" at the first byte that does not start
// a valid UTF-8 sequence. Text from outside is checked once where it is read, so that the
// analyses after it never fail half way with a message about their own internals.
void require_utf8(std::string_view name, std::string_view text);

// Compatibility decomposition (NFKD) of UTF-8 text.
std::string nfkd(std::string_view utf8);

// Greedy line filling for labels: lines of at most `width` characters, broken at blanks or after
// the hyphen of a hyphenated word; a word longer than `width` is cut. Blanks at the line breaks
// are dropped. Widths count code points.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width);

// Lower-cases ASCII letters only. Tokens and corpus words go through here by the million, and
// the English rules that compare them only need ASCII; other bytes pass unchanged.
inline std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

// The ASCII white space a plain split breaks at: blank, tab, line feed, carriage return, form
// feed and vertical tab.
inline bool is_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The name an IRI ends with: the text after its first "#"; without one, after its last "/";
// with neither, the whole IRI.
std::string local_name(std::string_view iri);

// Small text operations the analyses share. They work on UTF-8 and treat white space and word
// characters the Unicode way, so a text in any script is cut and searched the same way.
// A letter or number of any script, or the underscore.
bool is_word_code_point(char32_t cp);
bool is_space_code_point(char32_t cp);

// A byte inside a UTF-8 sequence rather than at its start.
inline bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The code point that ends just before byte `pos`, or U+0000 at the start.
char32_t code_point_before(std::string_view s, std::size_t pos);
// The code point that starts at byte `pos`, or U+0000 at the end.
char32_t code_point_at(std::string_view s, std::size_t pos);

// Pieces between runs of white space; no empty pieces.
std::vector<std::string> split_whitespace(std::string_view s);
// `s` without its leading and trailing white space.
std::string trim(std::string_view s);
// Pieces between single occurrences of `separator`; repeated separators give empty pieces.
std::vector<std::string> split_at(std::string_view s, char separator);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// Every occurrence of `from` replaced by `to`, left to right without overlap.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

// The 32 printable ASCII characters that are neither letters, digits nor the blank.
bool is_ascii_punctuation(char c);
// `s` without its ASCII punctuation; the hyphen stays when `keep_hyphen`.
std::string remove_ascii_punctuation(std::string_view s, bool keep_hyphen);

// A maximal run of word characters, or of characters that are neither word characters nor white
// space, in order: "cell's)." gives "cell", "'", "s", ").".
std::vector<std::string> word_and_mark_runs(std::string_view s);

bool is_ascii_lower_letter(char c);

} // namespace varnelo
