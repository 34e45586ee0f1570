/*
 * Proposes candidate classes, relations and instances for a text from the word-class groups of its
 * words. create_phrase draws on two sources: bigrams of the unmatched text, ranked by likelihood
 * ratio and sorted by the classes of their two words, and runs of three to five words of the full
 * text. Pattern rules over the runs' word classes yield classes and relations, which are filtered,
 * merged with the bigram ones and normalised, then joined with the groups' nouns and verbs.
 * Instances come separately, from runs of proper nouns in the lowered text. Every group lookup is
 * an exact match on the word as given, so the words are lowered before they are looked up.
 */
#include "analysis/collocations.hpp"

#include "analysis/Substring_Counts.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace varnelo {

namespace {

using Words = std::vector<std::string>;

// Connectors let an instance phrase run across a name such as "bank of england", but one left at
// the end of a phrase is cut off.
constexpr std::array<std::string_view, 4> connectors{"on", "of", "for", "in"};
constexpr std::array<std::string_view, 12> question_and_quantity_words{
    "how", "when", "what", "why", "where", "which", "that", "this", "who", "also", "many", "such"};
// Compared against the lowered first and last words of a normalised class, so "data and" and "and
// data" are both rejected.
constexpr std::array<std::string_view, 5> forbidden_last_words{"and", "or", "that", "to", "as"};
constexpr std::array<std::string_view, 10> forbidden_first_words{
    "and", "or", "that", "to", "as", "with", "in", "of", "each", "for"};
// Mark pairs as single tokens; a class holding any of them is rejected in normalised_classes.
constexpr std::array<std::string_view, 9> bracket_pairs{").", "].", "),", "],", "}.",
                                                        "},", ",(", ",[", ",{"};
constexpr std::array<std::string_view, 5> sentence_marks{".", ",", ";", "?", "!"};

// ASCII punctuation without the hyphen, then the curly quotes and the ellipsis.
constexpr std::string_view punctuation_set =
    "!\"#$%&'()*+,./:;<=>?@[\\]^_`{|}~\u201d\u2019\u201c\u2026";

// Exact, case-sensitive equality, so callers lower the word first where case should not matter.
template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Hyphenated words are never rejected on its account: the hyphen is not in the set.
bool in_punctuation_set(std::string_view s) {
    // A substring search, so it is true for every single mark in the set and for runs written in
    // set order; no ASCII letter is in the set, so a word holding one never matches.
    return punctuation_set.find(s) != std::string_view::npos;
}

bool is_phrase_stopword(const std::string& word) {
    // The word as given or its lower-case form may be the stopword.
    return nlp::is_stopword(word) || nlp::is_stopword(to_lower(word));
}

// Membership by exact equality with a group's lower-case words; a missing group is empty.
class GroupSets {
public:
    // A group listed twice is merged into one set, and repeated words collapse.
    explicit GroupSets(const PosGroups& groups) {
        for (const auto& [name, words] : groups) {
            sets_[name].insert(words.begin(), words.end());
        }
    }
    // An unknown group name gives false rather than an error.
    bool is(std::string_view group, const std::string& word) const {
        const auto it = sets_.find(std::string(group));
        return it != sets_.end() && it->second.contains(word);
    }
    bool is_any(std::initializer_list<std::string_view> groups, const std::string& word) const {
        return std::any_of(groups.begin(), groups.end(),
                           [&](std::string_view group) { return is(group, word); });
    }

private:
    std::unordered_map<std::string, std::unordered_set<std::string>> sets_;
};

Words words_of(const PosGroups& groups, const std::string& name) {
    const auto it = groups.find(name);
    // Returns a copy of the group's words, in their stored order.
    return it == groups.end() ? Words{} : it->second;
}

// Keeps the first occurrence of each item and the order of first appearance.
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

// Half-open range [from, to); the caller keeps from <= to <= words.size().
Words joined_range(const Words& words, std::size_t from, std::size_t to) {
    return Words(words.begin() + static_cast<std::ptrdiff_t>(from),
                 words.begin() + static_cast<std::ptrdiff_t>(to));
}

bool holds_inner_mark(const std::string& phrase) {
    const auto tokens = word_and_mark_runs(phrase);
    // Only a mark token before the last token counts, so "big red dog." passes, since its trailing
    // mark is stripped later, while "york , city" does not.
    return tokens.size() > 1 && std::any_of(tokens.begin(), tokens.end() - 1, [](const auto& t) {
               return one_of(sentence_marks, t);
           });
}

std::string without_trailing_mark(const std::string& phrase) {
    // Strips one final mark character only: "dog.," becomes "dog.".
    if (!phrase.empty() &&
        one_of(sentence_marks, std::string_view(phrase).substr(phrase.size() - 1))) {
        return phrase.substr(0, phrase.size() - 1);
    }
    return phrase;
}

// Proper nouns extended by following proper nouns, connectors and capitalised words.
Words instance_phrases(std::string_view text, const Words& proper_nouns, const Words& capitalised) {
    std::unordered_set<std::string> extenders(proper_nouns.begin(), proper_nouns.end());
    extenders.insert(capitalised.begin(), capitalised.end());
    for (const auto connector : connectors) {
        extenders.emplace(connector);
    }

    // Newlines are removed, not replaced by a blank, so two words on either side of a line break
    // fuse into one token.
    auto tokens = split_at(replace_all(to_lower(text), "\n", ""), ' ');
    // The sentinel is never a starter or an extender, so the last phrase stops before it.
    tokens.emplace_back(" "); // ends the last phrase
    const std::unordered_set<std::string> starters(proper_nouns.begin(), proper_nouns.end());

    // Walked in text order, so the phrases come in the order they first appear. A proper noun
    // inside a phrase would start the same phrase less its first words, which is contained in
    // it and so never an instance; walking on after the phrase keeps a long run of names linear.
    Words recorded;
    for (std::size_t start = 0; start < tokens.size();) {
        if (!starters.contains(tokens[start])) {
            ++start;
            continue;
        }
        auto next = start + 1;
        while (next < tokens.size() && extenders.contains(tokens[next])) {
            ++next;
        }
        Words phrase(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                     tokens.begin() + static_cast<std::ptrdiff_t>(next));
        // Only the last word is checked, so a phrase ending in two connectors loses just one.
        if (one_of(connectors, phrase.back())) {
            phrase.pop_back();
        }
        recorded.push_back(join(phrase, " "));
        start = next;
    }
    recorded = distinct(recorded);

    // Contained in another recorded phrase: found in the phrases more often than as itself. Only
    // a longer phrase holds another, so nothing as long as the longest phrase is searched for:
    // in one long run of names that is the whole run.
    std::size_t longest = 0;
    for (const auto& phrase : recorded) {
        longest = std::max(longest, phrase.size());
    }
    Words items = proper_nouns;
    items.insert(items.end(), recorded.begin(), recorded.end());
    Words searched;
    for (const auto& item : items) {
        searched.push_back(item.size() < longest ? item : std::string());
    }
    const auto occurrences = SubstringCounts(searched).count_in(recorded);
    const std::unordered_set<std::string_view> recorded_set(recorded.begin(), recorded.end());
    Words instances;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // The item's own entry among the recorded phrases accounts for one occurrence.
        const std::size_t as_itself = recorded_set.contains(item) ? 1 : 0;
        // With proper nouns "paris" and "france" and the text "paris france", the only recorded
        // phrase is "paris france" (length 12). If the count finds "paris" (length 5) inside it,
        // then 1 > 0, so "paris" is dropped; "paris france" is not shorter than 12, so it is kept.
        const bool contained = item.size() < longest && occurrences[i] > as_itself;
        if (!contained && !in_punctuation_set(item)) {
            instances.push_back(item);
        }
    }
    // A proper noun that is also a recorded phrase would otherwise appear twice.
    return distinct(instances);
}

struct RuleResults {
    Words classes;
    Words relations;
};

// Splits each phrase on blanks and applies three independent rules; one phrase can add the same
// class twice, and duplicates are only removed in filtered_classes.
RuleResults apply_phrase_rules(const Words& phrases, const GroupSets& g) {
    std::vector<Words> split;
    for (const auto& phrase : phrases) {
        split.push_back(split_at(phrase, ' '));
    }
    RuleResults out;
    // A preposition after a verb or noun makes a relation of the pair, and a class of at least
    // two words after it.
    for (const auto& p : split) {
        for (std::size_t j = 0; j < p.size(); ++j) {
            // At j == 0 the word before wraps round to the phrase's last word, so a leading
            // preposition can still open a class, though no relation is formed.
            const auto& before = j == 0 ? p.back() : p[j - 1];
            if (!g.is("ADP", p[j]) || !g.is_any({"VERB", "NOUN"}, before)) {
                continue;
            }
            if (j != 0) {
                out.relations.push_back(p[j - 1] + " " + p[j]);
            }
            // For "use of data sets", "of" follows the verb "use": this gives the relation "use
            // of", and the two words after it give the class "data sets".
            if (p.size() - j - 1 >= 2) {
                out.classes.push_back(join(joined_range(p, j + 1, p.size()), " "));
            }
        }
    }
    for (std::size_t i = 0; i < split.size(); ++i) {
        const auto& p = split[i];
        const auto inner_all = [&](std::initializer_list<std::string_view> groups) {
            // Phrases under three words have no inner words and pass.
            return p.size() < 3 ||
                   std::all_of(p.begin() + 1, p.end() - 1,
                               [&](const std::string& w) { return g.is_any(groups, w); });
        };
        // A verb at the front and a preposition at the back make the whole phrase a relation; the
        // noun-noun rule is only tried when this pair does not hold.
        if (g.is("VERB", p.front()) && g.is("ADP", p.back())) {
            if (inner_all({"NOUN", "DET", "VERB"})) {
                out.relations.push_back(phrases[i]);
            }
        } else if (g.is("NOUN", p.front()) && g.is("NOUN", p.back()) &&
                   inner_all({"NOUN", "ADP", "ADJ", "GERUND", "DET"})) {
            out.classes.push_back(phrases[i]);
        }
    }
    for (std::size_t i = 0; i < split.size(); ++i) {
        // A phrase made only of nouns, adjectives, adverbs or proper nouns becomes a class.
        if (std::all_of(split[i].begin(), split[i].end(), [&](const std::string& w) {
                return g.is_any({"NOUN", "ADJ", "ADV", "PROPN"}, w);
            })) {
            out.classes.push_back(phrases[i]);
        }
    }
    return out;
}

Words filtered_classes(const Words& classes, const Words& bigram_classes, const GroupSets& g) {
    Words kept;
    for (const auto& c : classes) {
        const auto words = split_at(c, ' ');
        const bool has_det = std::any_of(words.begin(), words.end(),
                                         [&](const std::string& w) { return g.is("DET", w); });
        // Drops a class ending in a verb or adverb, or holding a determiner anywhere.
        if (!g.is_any({"VERB", "ADV"}, words.back()) && !has_det) {
            kept.push_back(c);
        }
    }
    kept = distinct(kept);
    // The bigram classes are appended after deduplication and are not filtered here, so they may
    // repeat a rule class; normalised_classes removes such repeats.
    kept.insert(kept.end(), bigram_classes.begin(), bigram_classes.end());
    return kept;
}

bool starts_and_ends_with_lower_letter(std::string_view s) {
    return !s.empty() && is_ascii_lower_letter(s.front()) && is_ascii_lower_letter(s.back());
}

Words filtered_relations(const Words& relations, const Words& bigram_relations,
                         const GroupSets& g) {
    Words kept;
    for (const auto& r : relations) {
        if (!g.is("ADV", split_at(r, ' ').front())) {
            kept.push_back(r);
        }
    }
    kept = distinct(kept);
    // A bigram relation is added only if no kept relation equals it, so rule relations come first.
    for (const auto& r : bigram_relations) {
        if (std::find(kept.begin(), kept.end(), r) == kept.end()) {
            kept.push_back(r);
        }
    }
    Words out;
    for (const auto& r : kept) {
        // Lowering lets "Located In" pass; "located in," fails because its last character is a
        // mark.
        if (starts_and_ends_with_lower_letter(to_lower(r)) &&
            to_lower(split_at(r, ' ').back()) != "that") {
            out.push_back(r);
        }
    }
    return out;
}

bool has_ascii_letter(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return is_ascii_lower_letter(c) || (c >= 'A' && c <= 'Z'); });
}

Words normalised_classes(const Words& classes, const GroupSets& g) {
    Words accepted;
    std::unordered_set<std::string> seen;
    for (const auto& c : classes) {
        auto words = split_at(c, ' ');
        // Skipped before singularising: a class opening with a pronoun or determiner, or ending in
        // a preposition.
        if (g.is_any({"PRONOUN", "DET"}, words.front()) || g.is("ADP", words.back())) {
            continue;
        }
        // Only the last word is singularised, so "data sets" and "data set" share the form "data
        // set", and the first one seen wins.
        if (auto singular = nlp::singular_noun(words.back())) {
            words.back() = std::move(*singular);
        }
        const auto form = join(words, " ");
        if (seen.contains(form)) {
            continue;
        }
        // A number or a question or quantity word anywhere rejects the class, whatever its case.
        const bool counted_or_question =
            std::any_of(words.begin(), words.end(), [&](const auto& w) {
                return g.is("CD", w) || one_of(question_and_quantity_words, to_lower(w));
            });
        if (counted_or_question || !starts_and_ends_with_lower_letter(form) ||
            one_of(forbidden_last_words, to_lower(words.back())) ||
            one_of(forbidden_first_words, to_lower(words.front()))) {
            continue;
        }
        const auto tokens = word_and_mark_runs(form);
        if (std::any_of(tokens.begin(), tokens.end(), [](const std::string& t) {
                return in_punctuation_set(t) || one_of(bracket_pairs, t);
            })) {
            continue;
        }
        if (has_ascii_letter(form)) {
            seen.insert(form);
            accepted.push_back(form);
        }
    }
    return accepted;
}

// A verb inside a longer relation or verb says less than it: "use" goes when "used" is there,
// "located" when "located in" is.
Words final_relations(const Words& relations, const Words& verbs) {
    Words all = relations;
    all.insert(all.end(), verbs.begin(), verbs.end());
    Words out;
    for (const auto& entry : all) {
        const bool inside_another = std::any_of(all.begin(), all.end(), [&](const auto& other) {
            // A plain substring test on different strings, not whole words; two equal copies do
            // not remove each other, so both survive.
            return other != entry && other.find(entry) != std::string::npos;
        });
        if (inside_another) {
            continue;
        }
        // An entry made only of whitespace is dropped before trimming.
        const auto first = entry.find_first_not_of(" \t\n\r\f\v");
        if (first == std::string::npos) {
            continue;
        }
        const auto last = entry.find_last_not_of(" \t\n\r\f\v");
        auto trimmed = entry.substr(first, last - first + 1);
        // An entry starting with a letter is never in the punctuation set.
        const char initial = trimmed.front();
        if (is_ascii_lower_letter(initial) || (initial >= 'A' && initial <= 'Z')) {
            out.push_back(std::move(trimmed));
        }
    }
    return out;
}

Words final_classes(const Words& classes, const Words& nouns, const GroupSets& g) {
    Words all = classes;
    all.insert(all.end(), nouns.begin(), nouns.end());
    Words out;
    for (const auto& c : all) {
        // Drops lone marks and classes whose last word is an adjective; the appended nouns go
        // through the same test.
        if (!in_punctuation_set(c) && !g.is("ADJ", split_at(c, ' ').back())) {
            out.push_back(c);
        }
    }
    return distinct(out);
}

} // namespace

// Lowers the unmatched text's tokens and drops stopwords before ranking, so the bigrams pair words
// that were separated only by stopwords.
BigramCandidates create_phrases_1(std::string_view unmatched, const PosGroups& groups) {
    const GroupSets g(groups);
    Words tokens;
    for (const auto& token : split_whitespace(unmatched)) {
        auto lower = to_lower(token);
        if (!is_phrase_stopword(lower)) {
            tokens.push_back(std::move(lower));
        }
    }
    BigramCandidates out;
    for (const auto& [a, b, score] : nlp::rank_bigrams_by_likelihood_ratio(tokens)) {
        const auto pair = a + " " + b;
        // Tried in order: a pair whose words fit several patterns takes the first, and pairs
        // fitting none are dropped.
        if ((g.is("NOUN", a) && g.is("NOUN", b)) || (g.is("ADJ", a) && g.is("NOUN", b)) ||
            (g.is("GERUND", a) && g.is("NOUN", b))) {
            out.classes.push_back(pair);
        } else if ((g.is("NOUN", a) && g.is("ADP", b)) || (g.is("VERB", a) && g.is("ADP", b))) {
            out.relations.push_back(pair);
        } else if (g.is("NOUN", a) && g.is("GERUND", b)) {
            out.classes.push_back(pair);
        }
    }
    // Proper nouns are passed on as the groups hold them; create_phrase lowers them.
    out.proper_nouns = words_of(groups, "PROPN");
    return out;
}

// For every window of three to five words it may add two runs: the window as written, and the
// window with its stopwords stripped from both ends.
std::vector<std::string> create_phrases_2(std::string_view text, const MatchMap& matched_terms) {
    const auto words = split_whitespace(text);
    // Each run with the position of its first word: phrases are listed in the order they
    // first appear in the text.
    std::vector<std::pair<std::size_t, std::string>> runs;
    for (std::size_t length = 3; length <= 5; ++length) {
        for (std::size_t start = 0; start + length <= words.size(); ++start) {
            auto run = joined_range(words, start, start + length);
            // Only a run between two stopwords exactly as written is not a phrase of its own.
            if (!(nlp::is_stopword(run.front()) && nlp::is_stopword(run.back()))) {
                runs.emplace_back(start, join(run, " "));
            }
            auto first = run.begin();
            auto last = run.end();
            while (first != last && is_phrase_stopword(*first)) {
                ++first;
            }
            while (first != last && is_phrase_stopword(*(last - 1))) {
                --last;
            }
            // The trimmed run is kept only if at least three words remain, and it is placed at its
            // first kept word.
            if (last - first >= 3) {
                runs.emplace_back(start + static_cast<std::size_t>(first - run.begin()),
                                  join(Words(first, last), " "));
            }
        }
    }
    // Stable sort: runs with the same start keep their insertion order, shorter windows first and
    // the untrimmed form before its trimmed one.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Words in_text_order;
    for (auto& [start, run] : runs) {
        in_text_order.push_back(std::move(run));
    }
    Words phrases;
    for (const auto& phrase : distinct(in_text_order)) {
        // The match check sees the phrase before its trailing mark is removed, so "big data." is
        // not equal to a matched term "big data".
        if (!holds_inner_mark(phrase) && !matched_terms.contains(phrase)) {
            phrases.push_back(without_trailing_mark(phrase));
        }
    }
    return phrases;
}

PhraseCandidates create_phrase(std::string_view unmatched, const PosGroups& groups,
                               std::string_view text, const MatchMap& matched_terms,
                               const std::vector<std::string>& capitalised) {
    // Built once and shared by every rule below.
    const GroupSets g(groups);
    const auto bigrams = create_phrases_1(unmatched, groups);
    const auto phrases = create_phrases_2(text, matched_terms);

    Words proper_nouns;
    // Lowered because instance_phrases compares them with tokens of the lowered text.
    for (const auto& noun : bigrams.proper_nouns) {
        proper_nouns.push_back(to_lower(noun));
    }
    Words capitalised_lower;
    for (const auto& word : capitalised) {
        capitalised_lower.push_back(to_lower(word));
    }

    PhraseCandidates out;
    out.instances = instance_phrases(text, proper_nouns, capitalised_lower);
    const auto rules = apply_phrase_rules(phrases, g);
    const auto classes = filtered_classes(rules.classes, bigrams.classes, g);
    const auto relations = filtered_relations(rules.relations, bigrams.relations, g);
    // Classes are normalised, then the group's nouns are appended and filtered with them;
    // relations are joined with the group's verbs.
    out.classes = final_classes(normalised_classes(classes, g), words_of(groups, "NOUN"), g);
    out.relations = final_relations(relations, words_of(groups, "VERB"));
    return out;
}

WordsWithCounts group_all_words_from_parents(std::string_view text) {
    auto tagged = Tagger(text, text);
    // With no matched terms and no capitalised words, the whole text serves as the unmatched text;
    // a string may appear in more than one of the three lists.
    const auto candidates = create_phrase(text, tagged.groups, text, MatchMap{}, {});
    WordsWithCounts out;
    out.words = candidates.classes;
    out.words.insert(out.words.end(), candidates.relations.begin(), candidates.relations.end());
    out.words.insert(out.words.end(), candidates.instances.begin(), candidates.instances.end());
    out.counts = std::move(tagged.counts);
    return out;
}

WordsWithCounts iteration(const std::vector<std::string>& parents) {
    // Joining with ". " means a run that crosses from one label into the next holds a "." between
    // them.
    return group_all_words_from_parents(join(parents, ". "));
}

} // namespace varnelo
