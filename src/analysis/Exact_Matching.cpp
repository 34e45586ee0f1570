#include "analysis/Exact_Matching.hpp"

#include "platform/Regex.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <array>

namespace varnelo {

namespace {

// Marks stripped from tokens and labels, in the order they are stripped. The empty mark makes
// every label take one match test after the separators and paired quotes are gone.
constexpr std::array<std::string_view, 12> mark_list{",", ";", "\"\"", "''", "",  ")",
                                                     "(", "{", "}",    "[",  "]", "'"};

std::size_t code_points_before(std::string_view s, std::size_t byte_offset) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(byte_offset),
                      [](char c) { return !is_continuation_byte(c); }));
}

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

bool occurs_as_whole_words(std::string_view lower_text, std::string_view lower_term) {
    for (auto pos = lower_text.find(lower_term); pos != std::string_view::npos;) {
        if (word_boundary_at(lower_text, pos) &&
            word_boundary_at(lower_text, pos + lower_term.size())) {
            return true;
        }
        auto next = pos + 1;
        while (next < lower_text.size() && is_continuation_byte(lower_text[next])) {
            ++next;
        }
        pos = lower_text.find(lower_term, next);
    }
    return false;
}

// The piece of the original text at the first plain occurrence of the lowered term; lowering
// keeps the number of code points, so positions carry over code point by code point.
std::string piece_at_first_occurrence(const SearchText& text, std::string_view lower_term) {
    const auto pos = text.lower.find(lower_term);
    if (text.ascii) {
        return text.original.substr(pos, lower_term.size());
    }
    const auto begin = byte_offset_of(text.original, code_points_before(text.lower, pos));
    const auto length = code_points_before(lower_term, lower_term.size());
    const auto end = begin + byte_offset_of(std::string_view(text.original).substr(begin), length);
    return text.original.substr(begin, end - begin);
}

std::optional<std::string> plural_variant(std::string_view term) {
    auto pieces = split_at(term, ' ');
    if (pieces.back().empty()) {
        return std::nullopt;
    }
    pieces.back() = nlp::plural_noun(pieces.back());
    return join(pieces, " ");
}

std::string clean_token(const std::string& token) {
    std::string cleaned = token;
    for (const auto mark : mark_list) {
        if (token.find(mark) != std::string::npos) {
            cleaned = replace_all(cleaned, mark, "");
        }
    }
    return cleaned;
}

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

void store_match(MatchMap& exact, const std::string& token, const std::string& label,
                 MatchRecord record) {
    if (!exact.contains(token)) {
        exact.emplace(token, std::move(record));
    } else {
        exact.insert_or_assign(label, std::move(record));
    }
}

void match_label(std::string_view raw_label, const std::string& uri, const ThingRecord& thing,
                 const ThingMap& base, const SearchText& text, MatchMap& exact) {
    std::string label = strip_label_characters(raw_label);
    for (const auto mark : mark_list) {
        if (label.find(mark) == std::string::npos) {
            continue;
        }
        label = replace_all(label, mark, "");
        if (label.empty()) {
            continue;
        }
        if (const auto token = string_found(SearchTerm(label), text)) {
            store_match(exact, *token, label, match_record(uri, thing, base));
        }
    }
}

// A key goes when another key holds it as whole words, unless that other key is only its
// lower-cased spelling: of "Cell" and "cell" only "Cell" goes.
void separate_contained(MatchMap& exact, MatchMap& all) {
    std::vector<std::string> keys;
    std::vector<SearchTerm> key_terms;
    std::vector<SearchText> key_texts;
    for (const auto& [key, record] : exact) {
        keys.push_back(key);
        key_terms.emplace_back(key);
        key_texts.emplace_back(key);
    }
    std::vector<std::string> contained;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (std::size_t j = 0; j < keys.size(); ++j) {
            if (keys[i] != keys[j] && keys[i] != key_texts[j].lower &&
                string_found(key_terms[i], key_texts[j])) {
                contained.push_back(keys[i]);
                break;
            }
        }
    }
    for (const auto& key : contained) {
        all.emplace(key, exact.at(key));
        exact.erase(key);
    }
    for (const auto& [key, record] : exact) {
        all.insert_or_assign(key, record);
    }
}

void remove_first(std::vector<std::string>& words, const std::string& word) {
    const auto it = std::find(words.begin(), words.end(), word);
    if (it != words.end()) {
        words.erase(it);
    }
}

std::string unmatched_words(const std::vector<std::string>& tokens, const MatchMap& exact,
                            const MatchMap& all) {
    std::vector<std::string> words;
    for (const auto& token : tokens) {
        if (!nlp::is_stopword(token)) {
            words.push_back(to_lower(token));
        }
    }
    for (const auto* matches : {&exact, &all}) {
        for (const auto& [key, record] : *matches) {
            remove_first(words, to_lower(key));
        }
    }
    return join(words, " ");
}

} // namespace

SearchText::SearchText(std::string_view text)
    : original(text), lower(to_lower(text)),
      ascii(std::all_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {}

SearchTerm::SearchTerm(std::string_view term) : lower(to_lower(term)) {
    if (const auto variant = plural_variant(term)) {
        lower_plural = to_lower(*variant);
    }
}

std::optional<std::string> string_found(const SearchTerm& string1, const SearchText& string2) {
    if (occurs_as_whole_words(string2.lower, string1.lower)) {
        return piece_at_first_occurrence(string2, string1.lower);
    }
    if (string1.lower_plural && occurs_as_whole_words(string2.lower, *string1.lower_plural)) {
        return piece_at_first_occurrence(string2, *string1.lower_plural);
    }
    return std::nullopt;
}

std::optional<std::string> string_found(std::string_view string1, std::string_view string2) {
    return string_found(SearchTerm(string1), SearchText(string2));
}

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

ExactMatchResult exact_matches(std::string_view input_string, const ThingMap& base) {
    static const Regex citation_marker(R"(\[\d+\])");
    auto tokens = split_whitespace(citation_marker.replace_all(input_string, ""));
    for (auto& token : tokens) {
        token = clean_token(token);
    }
    const SearchText text(join(tokens, " "));

    ExactMatchResult result;
    for (const auto& [uri, thing] : base) {
        for (const auto& label : thing.words) {
            match_label(label, uri, thing, base, text, result.Exact_Match);
        }
    }
    separate_contained(result.Exact_Match, result.All_matches);
    result.unmatched = unmatched_words(tokens, result.Exact_Match, result.All_matches);
    return result;
}

} // namespace varnelo
