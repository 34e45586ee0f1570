#pragma once

#include "platform/Ordered_Map.hpp"
#include "resources/Resource_Dictionary.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The lower-cased term with its last word put in the plural; none when the last word is empty.
std::optional<std::string> lower_plural_of(std::string_view term);

// A maximal run of word characters, as a byte range.
struct WordRun {
    std::size_t begin;
    std::size_t end;
};
std::vector<WordRun> word_runs(std::string_view text);
std::optional<WordRun> first_word_run(std::string_view text);

// The first word of the term and of its plural, lower-cased: wherever either occurs as whole
// words, that word stands as a whole word. None when one of them has no word character.
std::optional<std::vector<std::string_view>> first_words(const SearchTerm& term);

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

// A text with the places of each of its lower-cased words. Wherever a term occurs as whole
// words, its first word is a whole word of the text, so a term is only compared at the places
// of that word instead of by a scan of the whole text.
class IndexedText {
public:
    explicit IndexedText(std::string_view text);
    IndexedText(const IndexedText&) = delete;
    IndexedText& operator=(const IndexedText&) = delete;

    // The result of string_found(term, text); the plural is formed only when it is needed.
    std::optional<std::string> find(std::string_view term);

    // Every place of the lowered text where the lowered term stands as whole words, in order.
    std::vector<std::size_t> whole_word_positions(std::string_view lower_term) const;

    const SearchText& text() const { return text_; }

private:
    // Calls `visit` with each whole-word place of the term in order until it returns true.
    template <typename Visit>
    void visit_whole_word_positions(std::string_view lower_term, Visit visit) const;
    std::optional<std::size_t> whole_word_position(std::string_view lower_term) const;
    std::string piece_at_first_occurrence(const std::string& lower_term, std::size_t whole_word);

    SearchText text_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> places_;
    // Labels repeat across things and resources; the first plain occurrence is found once.
    std::unordered_map<std::string, std::size_t> first_plain_;
};

// `words`[0] of the type's record, or the local name of a URI the selection does not hold.
MatchRecord match_record(const std::string& uri, const ThingRecord& thing, const ThingMap& base);

ExactMatchResult exact_matches(std::string_view input_string, const ThingMap& base);

} // namespace varnelo
