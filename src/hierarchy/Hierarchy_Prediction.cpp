/*
 * Finds child, relation and parent triples in text by two routes that share one WordClasses table,
 * built from the part-of-speech groups on each public call. The copula route splits a sentence at
 * a phrase such as "is a": text_child takes the noun compound ending just before it, and
 * text_parent or parent_run the noun phrase starting just after it. The Hearst route reads lists
 * of hyponyms around phrases such as "and other" or "such as" in each full-stop sentence. Copula
 * triples come first and Hearst triples are appended after them.
 */
#include "hierarchy/Hierarchy_Prediction.hpp"

#include "platform/Regex.hpp"
#include "platform/Text.hpp"

#include <algorithm>
#include <unordered_map>

namespace varnelo {

namespace {

using Tokens = std::vector<std::string>;

// The word classes a relation pattern asks about, as bits, so that one look-up answers
// "is this word a NOUN, ADJ or PROPN word".
enum WordClass : unsigned {
    NOUN = 1u << 0,
    PROPN = 1u << 1,
    VERB = 1u << 2,
    ADJ = 1u << 3,
    ADP = 1u << 4,
    DET = 1u << 5,
    GERUND = 1u << 6,
    CD = 1u << 7,
    PRONOUN = 1u << 8,
    CON = 1u << 9,
};

// Each word maps to the OR of the bits of every group listing it, so a word filed under both NOUN
// and VERB answers to either; groups other than the ten named here are never read, and an absent
// group is skipped.
class WordClasses {
public:
    explicit WordClasses(const PosGroups& groups) {
        const std::pair<const char*, WordClass> used[] = {
            {"NOUN", NOUN}, {"PROPN", PROPN},   {"VERB", VERB}, {"ADJ", ADJ},         {"ADP", ADP},
            {"DET", DET},   {"GERUND", GERUND}, {"CD", CD},     {"PRONOUN", PRONOUN}, {"CON", CON}};
        for (const auto& [name, bit] : used) {
            if (const auto group = groups.find(name); group != groups.end()) {
                for (const auto& word : group->second) {
                    classes_[word] |= bit;
                }
            }
        }
    }
    // Look-ups are exact and case-sensitive, and a word in no group belongs to no class.
    bool is(const std::string& word, unsigned classes) const {
        const auto found = classes_.find(word);
        return found != classes_.end() && (found->second & classes) != 0;
    }

private:
    std::unordered_map<std::string, unsigned> classes_;
};

bool is_one_of(const std::string& word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

Tokens copula_tokens(std::string_view text) {
    // Tokens are runs of word characters, apostrophes and hyphens, plus commas; any other
    // punctuation is dropped, so a semicolon neither stops nor separates a run.
    static const Regex tokens(R"([\w'-]+|[,])");
    return tokens.find_all_text(text);
}

Tokens hearst_tokens(std::string_view text) {
    // Here every other non-space character is a token of its own, so a semicolon or colon ends a
    // noun-phrase run in the Hearst patterns.
    static const Regex tokens(R"([\w'-]+|[^\w\s])");
    return tokens.find_all_text(text);
}

std::string first_word(std::string_view text) {
    const auto words = split_whitespace(text);
    return words.empty() ? "" : words.front();
}

std::string relation_label(const std::string& copula) {
    const auto words = split_whitespace(copula);
    return std::find(words.begin(), words.end(), "part") != words.end() ? "part of" : "is";
}

std::string hyponym_label(const std::string& hyponym, const WordClasses& classes) {
    for (const auto& word : split_whitespace(hyponym)) {
        if (classes.is(word, PROPN)) {
            return "instance of";
        }
    }
    return "is";
}

// The first token and the run of noun-phrase tokens after it, cut after the last NOUN or GERUND
// word (a run without one stays whole).
Tokens parent_run(const Tokens& right, const WordClasses& classes) {
    // The first token is kept whatever its class, so right must not be empty. Example, with fruit
    // a NOUN, sweet and red ADJ and grows a VERB: "fruit sweet and red grows" runs to "fruit sweet
    // and red", then is cut back to "fruit".
    Tokens parent{right.front()};
    for (std::size_t i = 1; i < right.size(); ++i) {
        if (!classes.is(right[i], NOUN | ADJ | ADP | GERUND | DET) &&
            !is_one_of(right[i], {"and", "or", ","})) {
            break;
        }
        parent.push_back(right[i]);
    }
    const auto last_noun = std::find_if(parent.rbegin(), parent.rend(), [&](const auto& w) {
        return classes.is(w, NOUN | GERUND);
    });
    if (last_noun != parent.rend()) {
        parent.erase(last_noun.base(), parent.end());
    }
    return parent;
}

Tokens text_parent(const Tokens& right, const WordClasses& classes) {
    // A right side opening with a verb, number, pronoun, conjunction or proper noun gives no
    // parent at all.
    if (classes.is(right.front(), VERB | CD | PRONOUN | CON | PROPN)) {
        return {};
    }
    Tokens parent = parent_run(right, classes);
    // Example: in "a heart is a part of the body" the copula "is a" leaves "part of the body",
    // rejected here by its first word, while "is a part of the" leaves "body", which passes and is
    // labelled "part of".
    if (is_one_of(parent.front(), {"a", "an", "the", "part"}) ||
        is_one_of(parent.back(), {"and", "or", ","}) ||
        (parent.size() == 1 && !classes.is(parent.front(), NOUN))) {
        return {};
    }
    return parent;
}

Tokens text_child(const Tokens& left, const WordClasses& classes) {
    if (!classes.is(left.back(), NOUN | GERUND | PROPN)) {
        return {};
    }
    // Walk leftwards from the word before the copula over the noun-phrase words; the child is
    // the compound up to the nearest other noun, or every collected word when there is none.
    std::size_t start = left.size() - 1;
    std::optional<std::size_t> nearest_noun;
    // Example, with apple and tree nouns, big and red adjectives and "the" only a DET: "the big
    // red apple tree" gives "apple tree", and "the big red tree" gives "big red tree".
    while (start > 0 && classes.is(left[start - 1], NOUN | ADJ | GERUND | ADP | PROPN)) {
        --start;
        if (!nearest_noun && classes.is(left[start], NOUN | GERUND | PROPN)) {
            nearest_noun = start;
        }
    }
    return Tokens(left.begin() + static_cast<std::ptrdiff_t>(nearest_noun.value_or(start)),
                  left.end());
}

std::vector<RelationTriple> text_triples(std::string_view sentence,
                                         const std::vector<std::string>& copulas,
                                         const WordClasses& classes) {
    std::vector<RelationTriple> triples;
    // The sentence is lower-cased but the groups are not, so only lower-case entries of the groups
    // can match its words.
    const std::string lower = to_lower(sentence);
    for (const auto& copula : copulas) {
        // The copula must stand between spaces, so one at the very start of the sentence is not
        // found; only its first occurrence counts, and each copula of the list that occurs can add
        // its own triple.
        const auto at = lower.find(" " + copula + " ");
        if (at == std::string::npos) {
            continue;
        }
        // Skips the copula and its two spaces: in "a dog is a mammal" the match of "is a" is at 5,
        // so the right side starts at 5 + 4 + 2 = 11, "mammal".
        const std::string_view right_text = std::string_view(lower).substr(at + copula.size() + 2);
        // A bare "are" followed by an article, "part" or "any" gives no triple for that copula.
        if (copula == "are" &&
            is_one_of(first_word(right_text), {"a", "an", "the", "part", "any"})) {
            continue;
        }
        const Tokens left = copula_tokens(trim(std::string_view(lower).substr(0, at)));
        const Tokens right = copula_tokens(right_text);
        if (left.empty() || right.empty()) {
            continue;
        }
        const Tokens parent = text_parent(right, classes);
        const Tokens child = text_child(left, classes);
        if (parent.empty() || child.empty()) {
            continue;
        }
        const bool instance = std::any_of(child.begin(), child.end(),
                                          [&](const auto& w) { return classes.is(w, PROPN); });
        triples.push_back({join(child, " "), instance ? "instance of" : relation_label(copula),
                           join(parent, " ")});
    }
    return triples;
}

std::optional<LabelledParent> dict_parent(std::string_view definition,
                                          const std::vector<std::string>& copulas,
                                          const WordClasses& classes) {
    // literal + std::string&& makes GCC 12 report a bogus -Wrestrict at -O3 (GCC bug 105651),
    // so the right operand is a named string.
    const std::string text(definition);
    // Padding lets a copula at the very start or end of the definition match, e.g. "is a small
    // dog" finds "is a" at 0 and leaves "small dog".
    const std::string padded = " " + text + " ";
    for (const auto& copula : copulas) {
        const auto at = padded.find(" " + copula + " ");
        if (at == std::string::npos) {
            continue;
        }
        const std::string right = trim(std::string_view(padded).substr(at + copula.size() + 2));
        if (copula == "are" && is_one_of(first_word(right), {"a", "an", "the", "part"})) {
            continue;
        }
        const Tokens tokens = copula_tokens(right);
        // The first copula that passes ends the search, even when nothing follows it; no later
        // copula is tried.
        if (tokens.empty()) {
            return std::nullopt;
        }
        // Unlike text_parent, the run is taken with no checks on its first or last word, so with
        // of, the and body in ADP, DET and NOUN, "is a part of the body" gives the parent "part of
        // the body" labelled "is".
        return LabelledParent{relation_label(copula), join(parent_run(tokens, classes), " ")};
    }
    return std::nullopt;
}

// Removes every bracketed span, from an opening bracket to the nearest closing one of either
// kind; an opening bracket that is never closed stays.
std::string without_brackets(std::string_view sentence) {
    // Example: "cat (felis] is a mammal (x" becomes "cat  is a mammal (x", with two spaces left
    // where the span was.
    std::string out;
    std::size_t from = 0;
    while (from < sentence.size()) {
        const auto open = sentence.find_first_of("([", from);
        const auto close =
            open == std::string_view::npos ? open : sentence.find_first_of(")]", open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        out += sentence.substr(from, open - from);
        from = close + 1;
    }
    out += sentence.substr(std::min(from, sentence.size()));
    return out;
}

// --- Hearst patterns -----------------------------------------------------------------------------

const std::vector<std::string> hyponyms_before{"and other",     "or other",      "and some other",
                                               "and any other", "or some other", "or any other"};
// The comma forms matter because in "fruits, such as apples" the plain "such as" leaves "," as the
// last token before it, which stops run_backward at once and gives no hypernym, while ", such as"
// leaves "fruits".
const std::vector<std::string> hypernym_before{
    "such as",      "including",    "especially",     ", such as",   ", including",
    ", especially", "particularly", ", particularly", "for example", ", for example"};

// DET and ADP are left out, so a Hearst run stops at any DET or ADP word.
constexpr unsigned noun_phrase = ADJ | NOUN | PROPN;

// Groups of words between separator tokens, each joined by single spaces; empty groups dropped.
std::vector<std::string> split_run(const Tokens& run,
                                   std::initializer_list<std::string_view> separators) {
    std::vector<std::string> groups;
    Tokens group;
    const auto flush = [&] {
        if (auto joined = trim(join(group, " ")); !joined.empty()) {
            groups.push_back(std::move(joined));
        }
        group.clear();
    };
    for (const auto& token : run) {
        if (is_one_of(token, separators)) {
            flush();
        } else {
            group.push_back(token);
        }
    }
    flush();
    return groups;
}

// Tokens from the start while each is a noun-phrase word or one of `also`.
Tokens run_forward(const Tokens& tokens, const WordClasses& classes,
                   std::initializer_list<std::string_view> also) {
    Tokens run;
    for (const auto& token : tokens) {
        if (!classes.is(token, noun_phrase) && !is_one_of(token, also)) {
            break;
        }
        run.push_back(token);
    }
    return run;
}

// Tokens from the end leftwards while each is a noun-phrase word or one of `also`, in text order.
Tokens run_backward(const Tokens& tokens, const WordClasses& classes,
                    std::initializer_list<std::string_view> also) {
    std::size_t start = tokens.size();
    while (start > 0 &&
           (classes.is(tokens[start - 1], noun_phrase) || is_one_of(tokens[start - 1], also))) {
        --start;
    }
    return Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.end());
}

void append_hyponyms(std::vector<RelationTriple>& triples, const std::vector<std::string>& hyponyms,
                     const std::string& hypernym, const WordClasses& classes) {
    for (const auto& hyponym : hyponyms) {
        triples.push_back({hyponym, hyponym_label(hyponym, classes), hypernym});
    }
}

struct Occurrence {
    Tokens before;
    Tokens after;
};

// A plain substring search, so the pattern may begin or end inside a longer word; before is the
// text up to the first occurrence, after is the rest with every occurrence of the pattern removed.
std::optional<Occurrence> occurrence(const std::string& sentence, const std::string& pattern) {
    const auto at = sentence.find(pattern);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return Occurrence{hearst_tokens(std::string_view(sentence).substr(0, at)),
                      hearst_tokens(replace_all(sentence.substr(at), pattern, ""))};
}

// Each pattern in turn over each sentence in turn, at the pattern's first occurrence.
template <typename Handle>
void for_each_occurrence(const std::vector<std::string>& patterns,
                         const std::vector<std::string>& sentences, Handle handle) {
    for (const auto& pattern : patterns) {
        for (const auto& sentence : sentences) {
            if (const auto found = occurrence(sentence, pattern)) {
                handle(*found);
            }
        }
    }
}

void group_1(const std::vector<std::string>& sentences, const WordClasses& classes,
             std::vector<RelationTriple>& triples) {
    for_each_occurrence(hyponyms_before, sentences, [&](const Occurrence& found) {
        // Example: "dogs, cats and other animals" gives the run dogs , cats before "and other" and
        // the hypernym animals after it, hence dogs is animals and cats is animals.
        const Tokens run = run_backward(found.before, classes, {","});
        const std::string hypernym = join(run_forward(found.after, classes, {}), " ");
        if (!run.empty() && !hypernym.empty()) {
            append_hyponyms(triples, split_run(run, {","}), hypernym, classes);
        }
    });
}

void group_2(const std::vector<std::string>& sentences, const WordClasses& classes,
             std::vector<RelationTriple>& triples) {
    for_each_occurrence(hypernym_before, sentences, [&](const Occurrence& found) {
        // Hyponyms follow the pattern and the hypernym precedes it; an empty run just yields no
        // groups, so only the hypernym is checked.
        const Tokens run = run_forward(found.after, classes, {",", "and", "or"});
        const std::string hypernym = join(run_backward(found.before, classes, {}), " ");
        if (!hypernym.empty()) {
            append_hyponyms(triples, split_run(run, {",", "and", "or"}), hypernym, classes);
        }
    });
}

void pattern_3(const std::vector<std::string>& sentences, const WordClasses& classes,
               std::vector<RelationTriple>& triples) {
    // The pattern "such\s+(\w+\s+)*\w+\s+as\s+\w", with the hypernym and the first hyponym
    // character captured.
    static const Regex such_as(R"(such\s+((?:\w+\s+)*\w+)\s+as\s+(\w))");
    for (const auto& sentence : sentences) {
        // Unlike the other two groups, every match in a sentence counts, not just the first.
        for (const auto& match : such_as.find_all(sentence)) {
            const std::string hypernym = join(split_whitespace(*match.groups[1]), " ");
            // Group 2 is the single character that ends the match, so this is its position: in
            // "such fruits as apples and pears" the list is read from the a of apples.
            const std::size_t hyponyms_at = match.end - match.groups[2]->size();
            const Tokens run =
                run_forward(hearst_tokens(std::string_view(sentence).substr(hyponyms_at)), classes,
                            {",", "and", "or"});
            append_hyponyms(triples, split_run(run, {",", "and", "or"}), hypernym, classes);
        }
    }
}

std::vector<RelationTriple> hearst_triples(std::string_view text, const WordClasses& classes) {
    // Brackets are kept here, newlines become spaces so that sentences can span lines, and
    // sentences are cut at every full stop.
    const std::string lower = replace_all(to_lower(text), "\n", " ");
    const auto sentences = split_at(lower, '.');
    std::vector<RelationTriple> triples;
    group_1(sentences, classes, triples);
    group_2(sentences, classes, triples);
    pattern_3(sentences, classes, triples);
    return triples;
}

bool complete(const RelationTriple& t) {
    return !t.child.empty() && !t.relation.empty() && !t.parent.empty();
}

} // namespace

const std::vector<std::string>& copula_list() {
    // Order counts: dict_parent stops at the first copula that passes, so "is a" is tried before
    // "is a part of the", while text_triples adds one triple per copula found.
    static const std::vector<std::string> copulas{"is a",
                                                  "is part of",
                                                  "is an",
                                                  "is part of the",
                                                  "are part of the",
                                                  "is a part of the",
                                                  "are a part of the",
                                                  "are part of",
                                                  "is a part of",
                                                  "are a part of",
                                                  "are a",
                                                  "are the",
                                                  "is the",
                                                  "are",
                                                  "is part of an",
                                                  "is part of a",
                                                  "was a",
                                                  "was the",
                                                  "is any",
                                                  "was any"};
    return copulas;
}

std::vector<RelationTriple> class_subclass(const PosGroups& POS_dict, std::string_view text) {
    const WordClasses classes(POS_dict);
    std::vector<RelationTriple> triples;
    // Copula matching runs per full-stop sentence with brackets removed and ends trimmed; the
    // Hearst patterns then read the whole text, brackets included.
    for (const auto& sentence : split_at(text, '.')) {
        for (auto& triple :
             text_triples(trim(without_brackets(sentence)), copula_list(), classes)) {
            if (complete(triple)) {
                triples.push_back(std::move(triple));
            }
        }
    }
    auto hearst = hearst_triples(text, classes);
    triples.insert(triples.end(), hearst.begin(), hearst.end());
    return triples;
}

std::vector<RelationTriple> class_subclass(const PosGroups& POS_dict, const DefinitionMap& text) {
    const WordClasses classes(POS_dict);
    std::vector<RelationTriple> triples;
    std::string all_definitions;
    for (const auto& [term, definition] : text) {
        // Definitions are lower-cased here before matching; the term is used as the child
        // unchanged.
        const auto found = dict_parent(to_lower(definition), copula_list(), classes);
        if (found && !found->parent.empty() && found->parent != " ") {
            triples.push_back({term, found->label, found->parent});
        }
        // Definitions are joined with nothing between them, so one that lacks a final full stop
        // runs into the first sentence of the next in the Hearst pass.
        all_definitions += definition;
    }
    auto hearst = hearst_triples(all_definitions, classes);
    triples.insert(triples.end(), hearst.begin(), hearst.end());
    return triples;
}

std::vector<RelationTriple> triple_extract_text(std::string_view sentence,
                                                const std::vector<std::string>& copulas,
                                                const PosGroups& POS_dict) {
    return text_triples(sentence, copulas, WordClasses(POS_dict));
}

std::optional<LabelledParent> triple_extract_dict(std::string_view definition,
                                                  const std::vector<std::string>& copulas,
                                                  const PosGroups& POS_dict) {
    return dict_parent(definition, copulas, WordClasses(POS_dict));
}

std::vector<RelationTriple> find_Hearst(std::string_view text, const PosGroups& POS_dict) {
    return hearst_triples(text, WordClasses(POS_dict));
}

} // namespace varnelo
