/*
 * Computes instance phrases by a direct walk over the text. The text is lower-cased and its
 * newlines are deleted, so lines join without a blank, and it is split at single blanks. Every
 * token that is a proper noun starts a phrase, and the phrase grows over following tokens that are
 * proper nouns, capitalised words or connectors. Recorded phrases are de-duplicated, then proper
 * nouns and phrases are kept unless they lie inside another phrase or inside the punctuation
 * string. Callers pass both word lists already lower-cased, since tokens are compared in lower
 * case.
 */
#include "Instance_Scan.hpp"

#include "platform/Text.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace varnelo::instance_scan {

namespace {

using Words = std::vector<std::string>;

// A phrase that stops on connectors loses only its last one: "bank of in" followed by a
// non-extender becomes "bank of", and "bank of the" becomes "bank".
constexpr std::array<std::string_view, 4> connectors{"on", "of", "for", "in"};

// Matched as a substring, not as a set of characters, so a run such as "()" counts as punctuation
// as well as a single mark.
constexpr std::string_view punctuation_set =
    "!\"#$%&'()*+,./:;<=>?@[\\]^_`{|}~\u201d\u2019\u201c\u2026";

bool one_of(const std::array<std::string_view, 4>& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool in_punctuation_set(std::string_view s) {
    return punctuation_set.find(s) != std::string_view::npos;
}

// Keeps the first of each repeated item, so the order of first appearance survives.
Words distinct(const Words& items) {
    Words out;
    std::unordered_set<std::string> seen;
    for (const auto& item : items) {
        if (seen.insert(item).second) {
            out.push_back(item);
        }
    }
    return out;
}

} // namespace

Words instance_phrases(std::string_view text, const Words& proper_nouns, const Words& capitalised) {
    // Any of the three lists may continue a phrase, but only proper nouns may start one.
    std::unordered_set<std::string> extenders(proper_nouns.begin(), proper_nouns.end());
    extenders.insert(capitalised.begin(), capitalised.end());
    for (const auto connector : connectors) {
        extenders.emplace(connector);
    }

    // Two blanks in a row yield an empty token, which ends a phrase unless some list holds an
    // empty word.
    auto tokens = split_at(replace_all(to_lower(text), "\n", ""), ' ');
    tokens.emplace_back(" "); // ends the last phrase
    const std::unordered_set<std::string> starters(proper_nouns.begin(), proper_nouns.end());

    // Walked in text order, so the phrases come in the order they first appear.
    Words recorded;
    // A run of k names starts k phrases, each walked to the run's end, so the work grows with k
    // squared; the shorter inner phrases are dropped below as substrings.
    for (std::size_t start = 0; start < tokens.size(); ++start) {
        if (!starters.contains(tokens[start])) {
            continue;
        }
        Words phrase{tokens[start]};
        for (auto next = start + 1; next < tokens.size() && extenders.contains(tokens[next]);
             ++next) {
            phrase.push_back(tokens[next]);
        }
        if (one_of(connectors, phrase.back())) {
            phrase.pop_back();
        }
        recorded.push_back(join(phrase, " "));
    }
    recorded = distinct(recorded);

    // A character substring test, not a word test, so "ann" inside "joanne" counts as contained.
    auto contained_in_another = [&](const std::string& s) {
        return std::any_of(recorded.begin(), recorded.end(), [&](const std::string& other) {
            return other != s && other.find(s) != std::string::npos;
        });
    };
    Words instances;
    // Proper nouns come first and phrases after, each in their own order; a proper noun absent
    // from the text is still kept unless it lies inside a phrase.
    for (const Words* list : {&proper_nouns, static_cast<const Words*>(&recorded)}) {
        for (const auto& item : *list) {
            if (!contained_in_another(item) && !in_punctuation_set(item)) {
                instances.push_back(item);
            }
        }
    }
    // A lone proper noun recorded as its own phrase appears in both lists, and this pass keeps one
    // copy.
    return distinct(instances);
}

} // namespace varnelo::instance_scan
