/*
 * Finds where labels of a thing map occur as whole words in an input text, ignoring case and also
 * accepting a plural of the label's last word. The input loses citation markers, is cut at white
 * space, has marks stripped from each token and is rejoined; IndexedText then maps each lowered
 * word to its byte offsets so that a label is compared only where its first word stands.
 * match_label tests each label with marks stripped step by step, separate_contained moves keys
 * held inside other keys into the all-matches map, and unmatched_words drops matched words from
 * the remaining tokens. Offsets in the lowered text are carried to the original by counting code
 * points, since lowering keeps their number.
 */
#include "analysis/Exact_Matching.hpp"

#include "platform/Regex.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <array>
#include <deque>

namespace varnelo {

namespace {

// Marks stripped from tokens and labels, in the order they are stripped. The empty mark makes
// every label take one match test after the separators and paired quotes are gone.
constexpr std::array<std::string_view, 12> mark_list{",", ";", "\"\"", "''", "",  ")",
                                                     "(", "{", "}",    "[",  "]", "'"};

// Counts code points in the first byte_offset bytes by counting bytes that are not UTF-8
// continuation bytes: the two-byte "é" counts once.
std::size_t code_points_before(std::string_view s, std::size_t byte_offset) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(byte_offset),
                      [](char c) { return !is_continuation_byte(c); }));
}

// Steps forward one whole code point at a time, each a lead byte plus its continuation bytes; in
// "aéb", two code points end at byte 3. Asking for more than the string holds stops at its size.
std::size_t byte_offset_of(std::string_view s, std::size_t code_points) {
    std::size_t pos = 0;
    while (pos < s.size() && code_points > 0) {
        ++pos;
        while (pos < s.size() && is_continuation_byte(s[pos])) {
            ++pos;
        }
        --code_points;
    }
    return pos;
}

bool word_boundary_at(std::string_view s, std::size_t pos) {
    return is_word_code_point(code_point_before(s, pos)) !=
           is_word_code_point(code_point_at(s, pos));
}

// Returns the byte offset of the first occurrence with a word boundary at both ends. A failed
// occurrence restarts the search at the next code point, not after the occurrence, so overlaps are
// tried: in "cells cell" the term "cell" fails at 0 and is found at 6.
std::size_t first_whole_words(std::string_view lower_text, std::string_view lower_term) {
    for (auto pos = lower_text.find(lower_term); pos != std::string_view::npos;) {
        if (word_boundary_at(lower_text, pos) &&
            word_boundary_at(lower_text, pos + lower_term.size())) {
            return pos;
        }
        auto next = pos + 1;
        while (next < lower_text.size() && is_continuation_byte(lower_text[next])) {
            ++next;
        }
        pos = lower_text.find(lower_term, next);
    }
    return std::string_view::npos;
}

bool occurs_as_whole_words(std::string_view lower_text, std::string_view lower_term) {
    return first_whole_words(lower_text, lower_term) != std::string_view::npos;
}

// The bytes of the original text that the lowered text holds at [pos, pos + length).
TextSpan original_span(const SearchText& text, std::size_t pos, std::size_t length) {
    // Lowering ASCII keeps every byte in place, so lowered offsets are original offsets.
    if (text.ascii) {
        return {pos, pos + length};
    }
    // Non-ASCII text is mapped by code point count, since lowering may change a code point's byte
    // length but not the count.
    const auto begin = byte_offset_of(text.original, code_points_before(text.lower, pos));
    const auto code_points = code_points_before(std::string_view(text.lower).substr(pos), length);
    return {begin,
            begin + byte_offset_of(std::string_view(text.original).substr(begin), code_points)};
}

// The piece of the original text at a plain occurrence of the lowered term; lowering keeps
// the number of code points, so positions carry over code point by code point.
std::string piece_at(const SearchText& text, std::size_t pos, std::string_view lower_term) {
    // Same ASCII shortcut as original_span: the piece has the term's byte length.
    if (text.ascii) {
        return text.original.substr(pos, lower_term.size());
    }
    const auto begin = byte_offset_of(text.original, code_points_before(text.lower, pos));
    const auto length = code_points_before(lower_term, lower_term.size());
    const auto end = begin + byte_offset_of(std::string_view(text.original).substr(begin), length);
    return text.original.substr(begin, end - begin);
}

// Byte length of the code point starting at pos: its lead byte plus the continuation bytes after
// it, at least 1.
std::size_t code_point_length(std::string_view s, std::size_t pos) {
    std::size_t next = pos + 1;
    while (next < s.size() && is_continuation_byte(s[next])) {
        ++next;
    }
    return next - pos;
}

// Each mark's presence is tested on the unchanged token, while removals accumulate in the copy.
std::string clean_token(const std::string& token) {
    std::string cleaned = token;
    for (const auto mark : mark_list) {
        if (token.find(mark) != std::string::npos) {
            cleaned = replace_all(cleaned, mark, "");
        }
    }
    return cleaned;
}

// Drops slash, double quote, backslash and colon bytes from a label before mark stripping.
std::string strip_label_characters(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (const char c : label) {
        if (c != '/' && c != '"' && c != '\\' && c != ':') {
            out.push_back(c);
        }
    }
    return out;
}

// The first match under a text spelling keeps that spelling as its key; a later match to the same
// spelling is stored under its own label instead, replacing any record already there. Text "Cell"
// found by label "cell" and then by label "CELL" gives keys "Cell" and "CELL".
void store_match(MatchMap& exact, const std::string& token, const std::string& label,
                 MatchRecord record) {
    if (!exact.contains(token)) {
        exact.emplace(token, std::move(record));
    } else {
        exact.insert_or_assign(label, std::move(record));
    }
}

// Removes the marks present in the label one after another and tests the text after each removal,
// so a label carrying marks is tested more than once and may be stored at each success; a label
// emptied by removal is not tested.
void match_label(std::string_view raw_label, const std::string& uri, const ThingRecord& thing,
                 const ThingMap& base, IndexedText& text, MatchMap& exact) {
    std::string label = strip_label_characters(raw_label);
    for (const auto mark : mark_list) {
        if (label.find(mark) == std::string::npos) {
            continue;
        }
        label = replace_all(label, mark, "");
        if (label.empty()) {
            continue;
        }
        if (const auto token = text.find(label)) {
            store_match(exact, *token, label, match_record(uri, thing, base));
        }
    }
}

// The indices of the keys that hold a word, each index once, in key order.
using WordHolders = std::unordered_map<std::string_view, std::vector<std::size_t>>;

// Indexes each lowered key by its words; keys are scanned in ascending order, so a word repeated
// within one key only needs comparing with the last index stored.
WordHolders word_holders(const std::vector<SearchText>& key_texts) {
    WordHolders holders;
    for (std::size_t j = 0; j < key_texts.size(); ++j) {
        const std::string_view lower = key_texts[j].lower;
        for (const auto run : word_runs(lower)) {
            auto& list = holders[lower.substr(run.begin, run.end - run.begin)];
            if (list.empty() || list.back() != j) {
                list.push_back(j);
            }
        }
    }
    return holders;
}

// The keys that may hold the term or its plural as whole words; none when any key may.
std::optional<std::vector<std::size_t>> possible_holders(const SearchTerm& term,
                                                         const WordHolders& holders) {
    // A whole-word occurrence of a term starts and ends its first word at word boundaries, so a
    // holder must list that word, or the plural's first word, among its own words.
    const auto words = first_words(term);
    if (!words) {
        return std::nullopt;
    }
    std::vector<std::size_t> out;
    for (const auto word : *words) {
        if (const auto it = holders.find(word); it != holders.end()) {
            out.insert(out.end(), it->second.begin(), it->second.end());
        }
    }
    return out;
}

// A key goes when another key holds it as whole words, unless that other key is only its
// lower-cased spelling: of "Cell" and "cell" only "Cell" goes.
void separate_contained(MatchMap& exact, MatchMap& all) {
    // A key moves to all when it occurs as whole words, or as its plural, inside another key:
    // "cell" inside "red cell" leaves exact for all.
    std::vector<std::string> keys;
    std::vector<SearchTerm> key_terms;
    std::vector<SearchText> key_texts;
    for (const auto& [key, record] : exact) {
        keys.push_back(key);
        key_terms.emplace_back(key);
        key_texts.emplace_back(key);
    }
    const auto holders = word_holders(key_texts);
    const auto holds = [&](std::size_t i, std::size_t j) {
        return keys[i] != keys[j] && keys[i] != key_texts[j].lower &&
               string_found(key_terms[i], key_texts[j]);
    };
    // Keys are collected before any is erased, so every key is judged against the full set.
    std::vector<std::string> contained;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bool held = false;
        if (const auto candidates = possible_holders(key_terms[i], holders)) {
            held = std::any_of(candidates->begin(), candidates->end(),
                               [&](std::size_t j) { return holds(i, j); });
        } else {
            for (std::size_t j = 0; j < keys.size() && !held; ++j) {
                held = holds(i, j);
            }
        }
        if (held) {
            contained.push_back(keys[i]);
        }
    }
    // Contained records are added without replacing an entry that all may already hold under that
    // key.
    for (const auto& key : contained) {
        all.emplace(key, exact.at(key));
        exact.erase(key);
    }
    // All then receives every remaining exact key as well, overwriting, so all ends up holding
    // every key of exact.
    for (const auto& [key, record] : exact) {
        all.insert_or_assign(key, record);
    }
}

// Each key takes away the first word still left that equals it lower-cased.
std::string unmatched_words(const std::vector<std::string>& tokens, const MatchMap& exact,
                            const MatchMap& all) {
    // Stopwords are dropped as written and the rest lowered; each word's positions are queued in
    // text order so that a key consumes the earliest one left.
    std::vector<std::string> words;
    for (const auto& token : tokens) {
        if (!nlp::is_stopword(token)) {
            words.push_back(to_lower(token));
        }
    }
    std::unordered_map<std::string_view, std::deque<std::size_t>> places;
    for (std::size_t i = 0; i < words.size(); ++i) {
        places[words[i]].push_back(i);
    }
    std::vector<bool> removed(words.size(), false);
    // Exact keys go first, then the keys of all; since all also holds every exact key, such a key
    // removes two occurrences: words "cell cell wall" with "Cell" in both maps leave "wall".
    for (const auto* matches : {&exact, &all}) {
        for (const auto& [key, record] : *matches) {
            // A multi-word key never equals a single word and removes nothing.
            const auto it = places.find(to_lower(key));
            if (it != places.end() && !it->second.empty()) {
                removed[it->second.front()] = true;
                it->second.pop_front();
            }
        }
    }
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!removed[i]) {
            kept.push_back(std::move(words[i]));
        }
    }
    return join(kept, " ");
}

} // namespace

// ascii holds when every byte is below 0x80, which lets offsets in the lowered text serve the
// original directly.
SearchText::SearchText(std::string_view text)
    : original(text), lower(to_lower(text)),
      ascii(std::all_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {}

SearchTerm::SearchTerm(std::string_view term)
    : lower(to_lower(term)), lower_plural(lower_plural_of(term)) {}

// Pluralises only the last blank-separated piece through nlp::plural_noun; a term ending in a
// blank has an empty last piece and no plural.
std::optional<std::string> lower_plural_of(std::string_view term) {
    auto pieces = split_at(term, ' ');
    if (pieces.back().empty()) {
        return std::nullopt;
    }
    pieces.back() = nlp::plural_noun(pieces.back());
    return to_lower(join(pieces, " "));
}

// Byte ranges of maximal runs of word code points; a run opens with the text's end as its end, so
// a run still open at the end needs no closing step.
std::vector<WordRun> word_runs(std::string_view text) {
    std::vector<WordRun> runs;
    bool in_word = false;
    for (std::size_t pos = 0; pos < text.size(); pos += code_point_length(text, pos)) {
        const bool word = is_word_code_point(code_point_at(text, pos));
        if (word && !in_word) {
            runs.push_back({pos, text.size()});
        } else if (!word && in_word) {
            runs.back().end = pos;
        }
        in_word = word;
    }
    return runs;
}

// The first word run only; nullopt when the text holds no word code point at all.
std::optional<WordRun> first_word_run(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && !is_word_code_point(code_point_at(text, pos))) {
        pos += code_point_length(text, pos);
    }
    if (pos == text.size()) {
        return std::nullopt;
    }
    const auto begin = pos;
    while (pos < text.size() && is_word_code_point(code_point_at(text, pos))) {
        pos += code_point_length(text, pos);
    }
    return WordRun{begin, pos};
}

// First words of the term and of its plural, the plural's kept only when it differs: for "red
// cell" both start with "red", which is kept once. Either one lacking a word gives nullopt.
std::optional<std::vector<std::string_view>> first_words(const SearchTerm& term) {
    std::vector<std::string_view> words;
    for (const auto* lower : {&term.lower, term.lower_plural ? &*term.lower_plural : nullptr}) {
        if (lower == nullptr) {
            continue;
        }
        const auto run = first_word_run(*lower);
        if (!run) {
            return std::nullopt;
        }
        const auto word = std::string_view(*lower).substr(run->begin, run->end - run->begin);
        if (words.empty() || words.front() != word) {
            words.push_back(word);
        }
    }
    return words;
}

// Tries the lowered term, then its plural, for a whole-word occurrence, but returns the original
// text at the first plain occurrence: in "cells, cell" the term "cell" is whole at 7, yet the
// piece is taken at 0.
std::optional<std::string> string_found(const SearchTerm& string1, const SearchText& string2) {
    for (const auto* lower :
         {&string1.lower, string1.lower_plural ? &*string1.lower_plural : nullptr}) {
        if (lower != nullptr && occurs_as_whole_words(string2.lower, *lower)) {
            return piece_at(string2, string2.lower.find(*lower), *lower);
        }
    }
    return std::nullopt;
}

// Unlike string_found, the span is that of the first whole-word occurrence itself, as bytes of the
// original text.
std::optional<TextSpan> whole_words_span(const SearchTerm& string1, const SearchText& string2) {
    for (const auto* term :
         {&string1.lower, string1.lower_plural ? &*string1.lower_plural : nullptr}) {
        if (term == nullptr) {
            continue;
        }
        if (const auto pos = first_whole_words(string2.lower, *term); pos != std::string::npos) {
            return original_span(string2, pos, term->size());
        }
    }
    return std::nullopt;
}

std::optional<std::string> string_found(std::string_view string1, std::string_view string2) {
    return string_found(SearchTerm(string1), SearchText(string2));
}

// Each word of the lowered text maps to its start offsets in ascending order, so the visits below
// run in text order.
IndexedText::IndexedText(std::string_view text) : text_(text) {
    const std::string_view lower = text_.lower;
    for (const auto run : word_runs(lower)) {
        places_[lower.substr(run.begin, run.end - run.begin)].push_back(run.begin);
    }
}

// Calls visit with each whole-word start of the term in ascending order until visit returns true.
template <typename Visit>
void IndexedText::visit_whole_word_positions(std::string_view lower_term, Visit visit) const {
    const std::string_view lower = text_.lower;
    const auto whole_at = [&](std::size_t pos) {
        return lower.compare(pos, lower_term.size(), lower_term) == 0 &&
               word_boundary_at(lower, pos) && word_boundary_at(lower, pos + lower_term.size());
    };
    const auto run = first_word_run(lower_term);
    if (!run) {
        // Marks alone: any place of the text may hold them.
        for (auto pos = lower.find(lower_term); pos != std::string_view::npos;
             pos = lower.find(lower_term, pos + code_point_length(lower, pos))) {
            if (whole_at(pos) && visit(pos)) {
                return;
            }
        }
        return;
    }
    // Only places of the term's first word are tried; if the term begins with k bytes of marks, an
    // occurrence starts k bytes before that word, and a place nearer the start than k cannot hold
    // one.
    const auto it = places_.find(lower_term.substr(run->begin, run->end - run->begin));
    if (it == places_.end()) {
        return;
    }
    for (const auto place : it->second) {
        if (place >= run->begin && whole_at(place - run->begin) && visit(place - run->begin)) {
            return;
        }
    }
}

// Stops at the first position, which is the lowest.
std::optional<std::size_t> IndexedText::whole_word_position(std::string_view lower_term) const {
    std::optional<std::size_t> first;
    visit_whole_word_positions(lower_term, [&first](std::size_t pos) {
        first = pos;
        return true;
    });
    return first;
}

// Collects every position, since visit never asks to stop.
std::vector<std::size_t> IndexedText::whole_word_positions(std::string_view lower_term) const {
    std::vector<std::size_t> positions;
    visit_whole_word_positions(lower_term, [&positions](std::size_t pos) {
        positions.push_back(pos);
        return false;
    });
    return positions;
}

// The first plain occurrence never lies after the first whole-word one.
std::string IndexedText::piece_at_first_occurrence(const std::string& lower_term,
                                                   std::size_t whole_word) {
    // The plain first occurrence is searched for only up to the end of the whole-word one, and it
    // is cached per term, so repeated finds of a term skip the search.
    auto [it, inserted] = first_plain_.try_emplace(lower_term, whole_word);
    if (inserted) {
        it->second = std::string_view(text_.lower)
                         .substr(0, whole_word + lower_term.size())
                         .find(lower_term);
    }
    return piece_at(text_, it->second, lower_term);
}

// Tries the lowered term as whole words, then its plural; the piece returned is the original
// spelling at the first plain occurrence.
std::optional<std::string> IndexedText::find(std::string_view term) {
    const auto lower = to_lower(term);
    if (const auto pos = whole_word_position(lower)) {
        return piece_at_first_occurrence(lower, *pos);
    }
    // A first word absent from the text and before the last blank starts the plural too.
    const auto run = first_word_run(lower);
    const auto last_blank = lower.rfind(' ');
    if (run && last_blank != std::string::npos && run->end <= last_blank &&
        !places_.contains(std::string_view(lower).substr(run->begin, run->end - run->begin))) {
        return std::nullopt;
    }
    // A term ending in a blank has no plural and is not found.
    const auto plural = lower_plural_of(term);
    if (!plural) {
        return std::nullopt;
    }
    if (const auto pos = whole_word_position(*plural)) {
        return piece_at_first_occurrence(*plural, *pos);
    }
    return std::nullopt;
}

// Type labels follow the order of thing.types; the other fields are taken from the thing as they
// are.
MatchRecord match_record(const std::string& uri, const ThingRecord& thing, const ThingMap& base) {
    MatchRecord record;
    for (const auto& type : thing.types) {
        record.type_labels.push_back(display_label(type, base));
    }
    record.uri = uri;
    record.subclassof = thing.subclassof;
    record.source_name = thing.source_name;
    record.category = thing.category;
    return record;
}

// Citation markers such as "[12]" go before cutting at white space, then each token loses its
// marks, so "cell[3]," becomes "cell".
ExactMatchResult exact_matches(std::string_view input_string, const ThingMap& base) {
    static const Regex citation_marker(R"(\[\d+\])");
    auto tokens = split_whitespace(citation_marker.replace_all(input_string, ""));
    for (auto& token : tokens) {
        token = clean_token(token);
    }
    // The index is built over the cleaned tokens joined by single blanks, so keys are spellings
    // from that text, not from input_string.
    IndexedText text(join(tokens, " "));

    ExactMatchResult result;
    // Every label of every thing is matched in the base's order, and that order decides which
    // matches store_match keeps under text spellings.
    for (const auto& [uri, thing] : base) {
        for (const auto& label : thing.words) {
            match_label(label, uri, thing, base, text, result.Exact_Match);
        }
    }
    // Separation needs the finished exact map, and unmatched_words needs both final maps, so this
    // order is fixed.
    separate_contained(result.Exact_Match, result.All_matches);
    result.unmatched = unmatched_words(tokens, result.Exact_Match, result.All_matches);
    return result;
}

} // namespace varnelo
