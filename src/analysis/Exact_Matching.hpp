#pragma once

#include "platform/Ordered_Map.hpp"
#include "resources/Resource_Dictionary.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// What is kept of a matched thing.
struct MatchRecord {
    // The display label of each of the thing's types; the local name of a type whose URI is not
    // among the selected things.
    std::vector<std::string> type_labels;
    std::string uri;
    std::vector<std::string> subclassof;
    std::string source_name;
    std::string category;

    bool operator==(const MatchRecord&) const = default;
};

// Matched text (as the text writes it, or the cleaned label) to the thing it names.
using MatchMap = ordered_map<std::string, MatchRecord>;

struct ExactMatchResult {
    MatchMap Exact_Match; // matches that are not part of a longer match
    MatchMap All_matches; // the contained matches first, then those of Exact_Match
    std::string unmatched;
};

// A text lowered once, so that searching it for many labels does not lower it again each time.
struct SearchText {
    explicit SearchText(std::string_view text);
    std::string original;
    std::string lower;
    bool ascii = true;
};

// A term lowered, with its last word put in the plural, once for searching many texts.
struct SearchTerm {
    explicit SearchTerm(std::string_view term);
    std::string lower;
    std::optional<std::string> lower_plural; // none when the last word is empty
};

// `string1` as whole words in `string2`, ignoring case, or its last word in the plural. Gives
// the piece of `string2` at the first plain occurrence of what was found, or nothing.
std::optional<std::string> string_found(std::string_view string1, std::string_view string2);
std::optional<std::string> string_found(const SearchTerm& string1, const SearchText& string2);

// Byte offsets into a text: [begin, end).
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;

    bool operator==(const TextSpan&) const = default;
};

// Where `string_found` finds its term as whole words: the first such occurrence of the term, else
// of its plural. Unlike the first plain occurrence, this is the place the whole-word test saw.
std::optional<TextSpan> whole_words_span(const SearchTerm& string1, const SearchText& string2);

// `words`[0] of the type's record, or the local name of a URI the selection does not hold.
MatchRecord match_record(const std::string& uri, const ThingRecord& thing, const ThingMap& base);

ExactMatchResult exact_matches(std::string_view input_string, const ThingMap& base);

} // namespace varnelo
