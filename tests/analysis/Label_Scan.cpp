/*
 * Performs exact and partial label matching by direct scans. exact_matches strips citation markers
 * and held marks from the tokens, searches each label of each thing as marks are stripped from it,
 * and splits the matches into Exact_Match and All_matches. It then works out which non-stopword
 * tokens no match accounts for. similar_words takes those words with their synonyms, searches
 * every label of every thing, and drops words that are letter runs, numbers or forms of exact
 * matches. It groups the found label and URI pairs by noun base form, keeping one of each pair.
 */
#include "Label_Scan.hpp"

#include "platform/Regex.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace varnelo::label_scan {

namespace {

constexpr std::array<std::string_view, 12> mark_list{",", ";", "\"\"", "''", "",  ")",
                                                     "(", "{", "}",    "[",  "]", "'"};

// Decides whether to remove each mark from the token as given, not from the partly cleaned copy.
std::string without_marks_held(const std::string& token) {
    std::string cleaned = token;
    for (const auto mark : mark_list) {
        if (token.find(mark) != std::string::npos) {
            cleaned = replace_all(cleaned, mark, "");
        }
    }
    return cleaned;
}

std::string without_label_characters(std::string_view label) {
    std::string out;
    for (const char c : label) {
        if (c != '/' && c != '"' && c != '\\' && c != ':') {
            out.push_back(c);
        }
    }
    return out;
}

// Removes each mark the label still holds in turn, searching after every removal. A hit is stored
// under the token found when that token is new, otherwise under the stripped label, replacing any
// earlier record there.
void test_label(std::string_view raw_label, const std::string& uri, const ThingRecord& thing,
                const ThingMap& base, const SearchText& text, MatchMap& exact) {
    std::string label = without_label_characters(raw_label);
    for (const auto mark : mark_list) {
        if (label.find(mark) == std::string::npos) {
            continue;
        }
        label = replace_all(label, mark, "");
        if (label.empty()) {
            continue;
        }
        if (const auto token = string_found(SearchTerm(label), text)) {
            auto record = match_record(uri, thing, base);
            if (!exact.contains(*token)) {
                exact.emplace(*token, std::move(record));
            } else {
                exact.insert_or_assign(label, std::move(record));
            }
        }
    }
}

} // namespace

ExactMatchResult exact_matches(std::string_view input_string, const ThingMap& base) {
    // Drops bracketed numbers such as "[12]" before the text is split at whitespace.
    static const Regex citation_marker(R"(\[\d+\])");
    auto tokens = split_whitespace(citation_marker.replace_all(input_string, ""));
    for (auto& token : tokens) {
        token = without_marks_held(token);
    }
    const SearchText text(join(tokens, " "));

    ExactMatchResult result;
    for (const auto& [uri, thing] : base) {
        for (const auto& label : thing.words) {
            test_label(label, uri, thing, base, text, result.Exact_Match);
        }
    }

    std::vector<std::string> contained;
    // A key for which string_found holds against some other key, not merely its lower-cased form,
    // is collected first, because erasing while iterating the map would break the loop.
    for (const auto& [k1, r1] : result.Exact_Match) {
        for (const auto& [k2, r2] : result.Exact_Match) {
            if (k1 != k2 && k1 != to_lower(k2) && string_found(k1, k2)) {
                contained.push_back(k1);
                break;
            }
        }
    }
    for (const auto& key : contained) {
        result.All_matches.emplace(key, result.Exact_Match.at(key));
        result.Exact_Match.erase(key);
    }
    // All_matches ends up holding every key, and Exact_Match keeps only keys not found in another.
    for (const auto& [key, record] : result.Exact_Match) {
        result.All_matches.insert_or_assign(key, record);
    }

    std::vector<std::string> words;
    for (const auto& token : tokens) {
        if (!nlp::is_stopword(token)) {
            words.push_back(to_lower(token));
        }
    }
    // Each key removes one lower-cased token. Exact_Match keys are also in All_matches, so "cell
    // cell" with key "cell" loses both tokens. A key of several words equals no single token and
    // removes nothing.
    for (const auto* matches : {&result.Exact_Match, &result.All_matches}) {
        for (const auto& [key, record] : *matches) {
            const auto it = std::find(words.begin(), words.end(), to_lower(key));
            if (it != words.end()) {
                words.erase(it);
            }
        }
    }
    result.unmatched = join(words, " ");
    return result;
}

PartialMatches similar_words(std::string_view unmatched, const ThingMap& base,
                             const MatchMap& All_matches) {
    // Accepts digits with an optional exponent, or nan, inf or infinity in any case, with
    // surrounding whitespace.
    static const Regex number(R"(^\s*(?:\d+(?:[eE]\d+)?|(?i:nan|inf|infinity))\s*\z)");
    constexpr std::string_view digits = "0123456789";
    constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz";

    // Every label lowered once, as a search over many candidates would.
    std::vector<std::string> uris;
    // Each label becomes a SearchText once, and its original text is what gets recorded.
    std::vector<std::vector<SearchText>> things;
    for (const auto& [uri, thing] : base) {
        uris.push_back(uri);
        things.emplace_back(thing.words.begin(), thing.words.end());
    }
    PartialMatches by_word;
    for (const auto& word : split_at(remove_ascii_punctuation(unmatched, false), ' ')) {
        // The digit test is a substring test: "12" and "7" are skipped here, but "13" goes on to
        // be dropped later by the number pattern.
        if (nlp::is_stopword(word) || digits.find(word) != std::string_view::npos) {
            continue;
        }
        std::vector<std::string> candidates{word};
        for (const auto& synset : nlp::synsets(word)) {
            candidates.insert(candidates.end(), synset.lemma_names.begin(),
                              synset.lemma_names.end());
        }
        // Only a thing's first matching label is recorded, but several candidates may record the
        // same pair; repeats are removed at the end.
        for (const auto& candidate : candidates) {
            const SearchTerm term(candidate);
            for (std::size_t t = 0; t < things.size(); ++t) {
                for (std::size_t l = 0; l < things[t].size(); ++l) {
                    if (string_found(term, things[t][l])) {
                        by_word[word].emplace_back(things[t][l].original, uris[t]);
                        break;
                    }
                }
            }
        }
    }

    PartialMatches merged;
    for (const auto& [word, pairs] : by_word) {
        // "hi" is a run of the alphabet and "nan" matches the number pattern, so neither reaches
        // the result.
        if (alphabet.find(word) != std::string_view::npos || number.contains(word)) {
            continue;
        }
        const auto lower_word = to_lower(word);
        const auto word_base = nlp::lemmatize_noun(lower_word);
        // A word is dropped when a key equals it ignoring case, when a key equals the word's noun
        // base form, or when the word equals the base form of the lowered key.
        const bool exact = std::any_of(All_matches.begin(), All_matches.end(), [&](const auto& m) {
            const auto lower_key = to_lower(m.first);
            return lower_key == lower_word || m.first == word_base ||
                   lower_word == nlp::lemmatize_noun(lower_key);
        });
        if (exact) {
            continue;
        }
        // Keyed by the base form of the word as written, so "walls" and "wall" share one entry.
        auto& entry = merged[nlp::lemmatize_noun(word)];
        entry.insert(entry.end(), pairs.begin(), pairs.end());
    }
    // Keeps the first of each repeated pair, in order of discovery.
    for (auto it = merged.begin(); it != merged.end(); ++it) {
        std::vector<LabelUri> distinct;
        std::set<LabelUri> seen;
        for (const auto& pair : it->second) {
            if (seen.insert(pair).second) {
                distinct.push_back(pair);
            }
        }
        it.value() = std::move(distinct);
    }
    return merged;
}

} // namespace varnelo::label_scan
