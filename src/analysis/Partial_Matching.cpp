/*
 * Finds, for the words of a text left unmatched, the things whose labels contain the word or one
 * of its synonyms as whole words. similar_words lowers every label once, indexes the labels by
 * their words in LabelIndex, and asks labels_holding, for each distinct word, for one label per
 * thing per candidate, comparing a candidate only with labels that hold its first word. Short
 * letter runs, numbers and forms of an exact match are then dropped, the rest are grouped under
 * their noun base form, and repeated pairs are removed. to_json writes each group as a list of
 * label and URI pairs.
 */
#include "analysis/Partial_Matching.hpp"

#include "platform/Regex.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <iterator>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace varnelo {

namespace {

constexpr std::string_view digits = "0123456789";
constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz";

std::vector<std::string> words_to_search(std::string_view unmatched) {
    std::vector<std::string> words;
    for (auto& piece : split_at(remove_ascii_punctuation(unmatched, false), ' ')) {
        // A piece is dropped when it is a substring of "0123456789": "7", "234" and the empty
        // pieces left by repeated spaces go, while "42" stays because it is not a run of that
        // string.
        if (!nlp::is_stopword(piece) && digits.find(piece) == std::string_view::npos) {
            words.push_back(std::move(piece));
        }
    }
    return words;
}

std::vector<std::string> candidates_of(const std::string& word) {
    // The word itself comes first, then the lemma names of each synset in order; repeats are kept
    // and only removed at the end by distinct.
    std::vector<std::string> candidates{word};
    for (const auto& synset : nlp::synsets(word)) {
        candidates.insert(candidates.end(), synset.lemma_names.begin(), synset.lemma_names.end());
    }
    return candidates;
}

struct ThingLabels {
    // Both pointers point into the ThingMap passed to similar_words, so that map must outlive
    // every ThingLabels; `texts` runs parallel to `*words`.
    const std::string* uri;
    const std::vector<std::string>* words;
    std::vector<SearchText> texts;
};

struct LabelPlace {
    std::size_t thing;
    std::size_t label;
    // The defaulted comparison orders by thing, then label, which keeps every list in the index
    // sorted and lets possible merge them.
    auto operator<=>(const LabelPlace&) const = default;
};

// Each lower-cased word of the labels to the labels holding it, in thing and label order. A
// candidate found in a label as whole words has its first word among the label's words.
class LabelIndex {
public:
    explicit LabelIndex(const std::vector<ThingLabels>& things) {
        for (std::size_t t = 0; t < things.size(); ++t) {
            for (std::size_t l = 0; l < things[t].texts.size(); ++l) {
                const std::string_view lower = things[t].texts[l].lower;
                for (const auto run : word_runs(lower)) {
                    // The keys are views into the labels' lowered strings, so `things` must stay
                    // unchanged for as long as the index lives.
                    auto& list = places_[lower.substr(run.begin, run.end - run.begin)];
                    // Places are added in increasing order, so a repeat can only be the last
                    // entry; a label that holds a word twice is listed once.
                    if (list.empty() || list.back() != LabelPlace{t, l}) {
                        list.push_back({t, l});
                    }
                }
            }
        }
    }

    // The labels that may hold the term or its plural, in order; none for a term without a word
    // character, which any label may hold.
    std::optional<std::vector<LabelPlace>> possible(const SearchTerm& term) const {
        const auto words = first_words(term);
        if (!words) {
            return std::nullopt;
        }
        std::vector<LabelPlace> out;
        for (const auto word : *words) {
            if (const auto it = places_.find(word); it != places_.end()) {
                std::vector<LabelPlace> merged;
                // Each list is sorted, so merging keeps `out` sorted; a word found nowhere adds
                // nothing, and if neither word is found the empty result means no label can hold
                // the term.
                std::merge(out.begin(), out.end(), it->second.begin(), it->second.end(),
                           std::back_inserter(merged));
                out = std::move(merged);
            }
        }
        // A label that holds both the word and its plural's first word came from both lists and
        // appears twice until this step.
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    std::unordered_map<std::string_view, std::vector<LabelPlace>> places_;
};

std::vector<LabelPlace> every_label(const std::vector<ThingLabels>& things) {
    std::vector<LabelPlace> out;
    for (std::size_t t = 0; t < things.size(); ++t) {
        for (std::size_t l = 0; l < things[t].texts.size(); ++l) {
            out.push_back({t, l});
        }
    }
    return out;
}

// For each thing in order, its first label that holds a candidate.
std::vector<LabelUri> labels_holding(const std::string& word,
                                     const std::vector<ThingLabels>& things,
                                     const LabelIndex& index) {
    std::vector<LabelUri> pairs;
    for (const auto& candidate : candidates_of(word)) {
        const SearchTerm term(candidate);
        auto places = index.possible(term);
        // Without a word character to look up, every label of every thing has to be tested.
        if (!places) {
            places = every_label(things);
        }
        // Starts at no thing. Places come sorted by thing, so once a candidate is found in a thing
        // the rest of that thing's labels are skipped: a hit in labels 0 and 3 of thing 2 records
        // only label 0.
        std::size_t found_in = things.size();
        for (const auto& place : *places) {
            if (place.thing != found_in &&
                string_found(term, things[place.thing].texts[place.label])) {
                pairs.emplace_back((*things[place.thing].words)[place.label],
                                   *things[place.thing].uri);
                found_in = place.thing;
            }
        }
    }
    return pairs;
}

// Single letters and short letter runs ("hi", "de", "st") and numbers find labels by accident.
bool is_unusable(const std::string& word) {
    static const Regex number(R"(^\s*(?:\d+(?:[eE]\d+)?|(?i:nan|inf|infinity))\s*\z)");
    // A word counts as a letter run when it is a substring of the lowercase alphabet, so "hi",
    // "de" and "abc" are unusable but "ho" is not; the pattern also rejects "12", "3e5", "NaN" and
    // "inf", with or without surrounding whitespace.
    return alphabet.find(word) != std::string_view::npos || number.contains(word);
}

struct MatchedKey {
    std::string key;
    std::string lower;
    std::string base_form; // of the lower-cased key
};

std::vector<MatchedKey> matched_keys(const MatchMap& All_matches) {
    std::vector<MatchedKey> keys;
    for (const auto& [key, record] : All_matches) {
        auto lower = to_lower(key);
        // Each key's lowered and base forms are computed once here instead of once for every
        // unmatched word.
        auto base_form = nlp::lemmatize_noun(lower);
        keys.push_back({key, std::move(lower), std::move(base_form)});
    }
    return keys;
}

// The word itself, or its singular or plural, was matched exactly already.
bool names_an_exact_match(const std::string& word, const std::vector<MatchedKey>& keys) {
    const auto lower_word = to_lower(word);
    const auto word_base = nlp::lemmatize_noun(lower_word);
    return std::any_of(keys.begin(), keys.end(), [&](const MatchedKey& key) {
        // The three tests catch the same word, the word's base form written as a key, and the word
        // written as the key's base form: for key "Dogs" and word "dog", the last test holds when
        // the base form of "dogs" is "dog".
        return key.lower == lower_word || key.key == word_base || lower_word == key.base_form;
    });
}

std::vector<LabelUri> distinct(const std::vector<LabelUri>& pairs) {
    std::vector<LabelUri> out;
    std::set<LabelUri> seen;
    for (const auto& pair : pairs) {
        // Keeps the first occurrence of each pair and the order in which pairs were found.
        if (seen.insert(pair).second) {
            out.push_back(pair);
        }
    }
    return out;
}

} // namespace

PartialMatches similar_words(std::string_view unmatched, const ThingMap& base,
                             const MatchMap& All_matches) {
    const auto words = words_to_search(unmatched);
    if (words.empty()) {
        return {};
    }
    std::vector<ThingLabels> things;
    things.reserve(base.size());
    for (const auto& [uri, thing] : base) {
        ThingLabels labels{&uri, &thing.words, {}};
        labels.texts.reserve(thing.words.size());
        for (const auto& label : thing.words) {
            labels.texts.emplace_back(label);
        }
        things.push_back(std::move(labels));
    }

    // Built only once `things` is complete, since the index holds views into its strings.
    const LabelIndex index(things);

    // A repeated word finds the same pairs again, which the final reduction would drop anyway.
    PartialMatches by_word;
    std::unordered_set<std::string> searched;
    for (const auto& word : words) {
        if (!searched.insert(word).second) {
            continue;
        }
        auto pairs = labels_holding(word, things, index);
        if (!pairs.empty()) {
            by_word.emplace(word, std::move(pairs));
        }
    }

    const auto keys = matched_keys(All_matches);
    PartialMatches merged;
    for (const auto& [word, pairs] : by_word) {
        // These words were still searched; they are filtered only here, before grouping.
        if (is_unusable(word) || names_an_exact_match(word, keys)) {
            continue;
        }
        // Words with one base form share an entry, so "cars" and "car" pool their pairs under the
        // same key.
        auto& entry = merged[nlp::lemmatize_noun(word)];
        entry.insert(entry.end(), pairs.begin(), pairs.end());
    }
    for (auto it = merged.begin(); it != merged.end(); ++it) {
        // Pooled pairs and those found for several synonyms repeat, so each group is reduced to
        // distinct pairs.
        it.value() = distinct(it->second);
    }
    return merged;
}

ordered_json to_json(const PartialMatches& matches) {
    ordered_json out = ordered_json::object();
    for (const auto& [word, pairs] : matches) {
        ordered_json list = ordered_json::array();
        for (const auto& [label, uri] : pairs) {
            // Each pair becomes a two-element array holding the label first and the URI second.
            list.push_back({label, uri});
        }
        // Keys of `matches` are distinct, so each member is new to `out`.
        append_new_member(out, word, std::move(list));
    }
    return out;
}

} // namespace varnelo
