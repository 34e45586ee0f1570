/*
 * Forms the plural and singular of English nouns. plural_noun inflects only the last
 * blank-separated word. It checks, in order, the unchanged-plural list, the irregular pairs,
 * WordNet's noun exceptions and "-man"/"-child" compounds before falling back to suffix rules.
 * singular_noun follows much the same order. For regular plurals, however, it asks WordNet's noun
 * index which of the candidates from regular_singulars really exists. Replacements from the lists
 * keep the capital of the original first letter.
 */
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"
#include "platform/nlp/WordNet.hpp"

#include <algorithm>
#include <cctype>

namespace varnelo::nlp {

namespace {

// Plurals no rule forms. WordNet's noun.exc maps plurals to singulars but also holds archaic and
// rare pairs (brother/brethren), so the plural direction uses this list alone.
constexpr std::pair<std::string_view, std::string_view> irregular_plurals[] = {
    {"child", "children"},
    {"man", "men"},
    {"woman", "women"},
    {"person", "people"},
    {"mouse", "mice"},
    {"louse", "lice"},
    {"goose", "geese"},
    {"foot", "feet"},
    {"tooth", "teeth"},
    {"ox", "oxen"},
    {"die", "dice"},
    {"leaf", "leaves"},
    {"loaf", "loaves"},
    {"half", "halves"},
    {"calf", "calves"},
    {"elf", "elves"},
    {"self", "selves"},
    {"shelf", "shelves"},
    {"sheaf", "sheaves"},
    {"thief", "thieves"},
    {"wolf", "wolves"},
    {"knife", "knives"},
    {"life", "lives"},
    {"wife", "wives"},
    {"phenomenon", "phenomena"},
    {"criterion", "criteria"},
    {"mitochondrion", "mitochondria"},
    {"ganglion", "ganglia"},
    {"cilium", "cilia"},
    {"flagellum", "flagella"},
    {"nucleolus", "nucleoli"},
    {"stoma", "stomata"},
    {"plasmodesma", "plasmodesmata"},
    {"hypha", "hyphae"},
    {"datum", "data"},
    {"bacterium", "bacteria"},
    {"medium", "media"},
    {"curriculum", "curricula"},
    {"stratum", "strata"},
    {"ovum", "ova"},
    {"nucleus", "nuclei"},
    {"fungus", "fungi"},
    {"cactus", "cacti"},
    {"stimulus", "stimuli"},
    {"radius", "radii"},
    {"alumnus", "alumni"},
    {"bacillus", "bacilli"},
    {"locus", "loci"},
    {"syllabus", "syllabi"},
    {"focus", "foci"},
    {"genus", "genera"},
    {"corpus", "corpora"},
    {"appendix", "appendices"},
    {"index", "indices"},
    {"matrix", "matrices"},
    {"vertex", "vertices"},
    {"cortex", "cortices"},
    {"apex", "apices"},
    {"larva", "larvae"},
    {"alga", "algae"},
    {"vertebra", "vertebrae"},
    {"antenna", "antennae"},
    {"formula", "formulae"},
    {"potato", "potatoes"},
    {"tomato", "tomatoes"},
    {"hero", "heroes"},
};

// Nouns whose plural is the singular.
constexpr std::string_view unchanged_plurals[] = {
    "species", "series", "sheep",      "deer",      "fish",  "moose",        "swine", "aircraft",
    "salmon",  "trout",  "bison",      "offspring", "means", "headquarters", "corps", "chassis",
    "cattle",  "police", "spacecraft", "shrimp",    "cod",   "news"};

bool is_unchanged_plural(std::string_view lower) {
    return std::find(std::begin(unchanged_plurals), std::end(unchanged_plurals), lower) !=
           std::end(unchanged_plurals);
}

// Lower-case vowels only; 'y' is not one, which the -y rule relies on.
bool is_vowel(char c) {
    return std::string_view("aeiou").find(c) != std::string_view::npos;
}

// Gives a looked-up form the capital of the word it replaces ("Child" -> "Children").
std::string with_case_of(std::string_view original, std::string_view form) {
    std::string result(form);
    // Only the first letter is matched, so "CHILD" gives "Children".
    if (!original.empty() && !result.empty() && std::isupper((unsigned char)original[0])) {
        result[0] = char(std::toupper((unsigned char)result[0]));
    }
    return result;
}

std::string plural_of_word(std::string_view word) {
    const auto lower = to_lower(word);
    if (is_unchanged_plural(lower)) {
        return std::string(word);
    }
    for (const auto& [singular, plural] : irregular_plurals) {
        if (lower == singular) {
            return with_case_of(word, plural);
        }
        // A word already in the plural column comes back unchanged: "Mice" stays "Mice".
        if (lower == plural) {
            return std::string(word);
        }
    }
    // Already an irregular plural that WordNet knows (alumnae, aardwolves).
    if (!wordnet::exception_bases(lower, wordnet::Pos::noun).empty()) {
        return std::string(word);
    }
    // Compounds such as "fireman" or "schoolchild" inflect their last element.
    for (const std::string_view singular : {"man", "child"}) {
        // The length bound leaves short words such as "human" to the regular rules, giving
        // "humans", while "fireman" becomes "firemen" with its prefix case kept.
        if (lower.size() > singular.size() + 2 && lower.ends_with(singular)) {
            return std::string(word.substr(0, word.size() - singular.size())) +
                   (singular == "man" ? "men" : "children");
        }
    }
    const auto stem = [&](std::size_t drop) {
        return std::string(word.substr(0, word.size() - drop));
    };
    const std::size_t n = lower.size();
    if (lower.ends_with("sis")) {
        // "analysis" becomes "analys" plus "es", that is "analyses".
        return stem(2) + "es";
    }
    if (lower.ends_with("s") || lower.ends_with("x") || lower.ends_with("z") ||
        lower.ends_with("ch") || lower.ends_with("sh")) {
        return std::string(word) + "es";
    }
    // "city" gives "cities", but "day" gives "days" because a vowel precedes the 'y'; the n >= 2
    // check keeps a bare "y" in range.
    if (n >= 2 && lower[n - 1] == 'y' && !is_vowel(lower[n - 2])) {
        return stem(1) + "ies";
    }
    return std::string(word) + "s";
}

// Candidate singulars of a regular plural, most likely first.
std::vector<std::string> regular_singulars(std::string_view word, std::string_view lower) {
    const auto stem = [&](std::size_t drop) {
        return std::string(word.substr(0, word.size() - drop));
    };
    std::vector<std::string> candidates;
    // "ponies" gives ["pony", "ponie"], and "boxes" gives ["box", "boxe"].
    if (lower.ends_with("ies")) {
        candidates = {stem(3) + "y", stem(1)};
    } else if (lower.ends_with("sses") || lower.ends_with("xes") || lower.ends_with("zes") ||
               lower.ends_with("ches") || lower.ends_with("shes")) {
        candidates = {stem(2), stem(1)};
    } else if (lower.ends_with("oes") || lower.ends_with("ses")) {
        // "-oes" and "-ses" try removing only the "s" first: "horses" gives ["horse", "hors"] and
        // "toes" gives ["toe", "to"].
        candidates = {stem(1), stem(2)};
    } else {
        candidates = {stem(1)};
    }
    return candidates;
}

} // namespace

std::string plural_noun(std::string_view noun) {
    // "ice cream" becomes "ice creams". A trailing blank, or an empty string, comes back
    // unchanged.
    const auto last_blank = noun.find_last_of(' ');
    const auto start = last_blank == std::string_view::npos ? 0 : last_blank + 1;
    if (start == noun.size()) {
        return std::string(noun);
    }
    return std::string(noun.substr(0, start)) + plural_of_word(noun.substr(start));
}

std::optional<std::string> singular_noun(std::string_view word) {
    const auto lower = to_lower(word);
    if (lower.empty()) {
        return std::nullopt;
    }
    if (is_unchanged_plural(lower)) {
        return std::string(word);
    }
    for (const auto& [singular, plural] : irregular_plurals) {
        if (lower == plural) {
            return with_case_of(word, singular);
        }
    }
    // "firemen" becomes "fireman", but only when WordNet's noun index contains "fireman".
    for (const auto& [plural, singular] :
         {std::pair{"men", "man"}, std::pair{"children", "child"}}) {
        const std::string_view p(plural);
        if (lower.size() > p.size() + 2 && lower.ends_with(p)) {
            const auto compound = lower.substr(0, lower.size() - p.size()) + singular;
            if (wordnet::in_index(compound, wordnet::Pos::noun)) {
                return std::string(word.substr(0, word.size() - p.size())) + singular;
            }
        }
    }
    // Irregular pairs beyond the list above, such as "analyses" or "alumnae".
    if (const auto bases = wordnet::exception_bases(lower, wordnet::Pos::noun); !bases.empty()) {
        return with_case_of(word, bases.front());
    }
    // A word ending in s is not always plural: glass, virus, analysis, bus.
    if (!lower.ends_with("s") || lower.ends_with("ss") || lower.ends_with("us") ||
        lower.ends_with("is") || lower.size() < 3) {
        return std::nullopt;
    }
    const auto candidates = regular_singulars(word, lower);
    // The first candidate that WordNet knows as a noun wins.
    for (const auto& candidate : candidates) {
        if (wordnet::in_index(to_lower(candidate), wordnet::Pos::noun)) {
            return candidate;
        }
    }
    // A known noun none of whose possible singulars is known is itself singular (lens, news).
    if (wordnet::in_index(lower, wordnet::Pos::noun)) {
        return std::nullopt;
    }
    // For a word WordNet does not know, the most likely candidate is a guess: "blorps" gives
    // "blorp".
    return candidates.front();
}

} // namespace varnelo::nlp
