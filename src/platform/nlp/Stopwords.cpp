/*
 * Holds the English stopword list in a fixed order and answers membership questions for it.
 * stopwords() returns the list in its stated order. is_stopword searches a sorted copy built from
 * that same list on first use, so the two always agree on content.
 */
#include "platform/nlp/Nlp.hpp"

#include <algorithm>

namespace varnelo::nlp {

const std::vector<std::string>& stopwords() {
    // The list English NLP toolkits ship, in its usual order. Other parts count on its exact
    // content (e.g. "of" and "in" are in it, "via" is not), so it is kept verbatim.
    static const std::vector<std::string> words{
        "i",         "me",        "my",         "myself",  "we",      "our",     "ours",
        "ourselves", "you",       "you're",     "you've",  "you'll",  "you'd",   "your",
        "yours",     "yourself",  "yourselves", "he",      "him",     "his",     "himself",
        "she",       "she's",     "her",        "hers",    "herself", "it",      "it's",
        "its",       "itself",    "they",       "them",    "their",   "theirs",  "themselves",
        "what",      "which",     "who",        "whom",    "this",    "that",    "that'll",
        "these",     "those",     "am",         "is",      "are",     "was",     "were",
        "be",        "been",      "being",      "have",    "has",     "had",     "having",
        "do",        "does",      "did",        "doing",   "a",       "an",      "the",
        "and",       "but",       "if",         "or",      "because", "as",      "until",
        "while",     "of",        "at",         "by",      "for",     "with",    "about",
        "against",   "between",   "into",       "through", "during",  "before",  "after",
        "above",     "below",     "to",         "from",    "up",      "down",    "in",
        "out",       "on",        "off",        "over",    "under",   "again",   "further",
        "then",      "once",      "here",       "there",   "when",    "where",   "why",
        "how",       "all",       "any",        "both",    "each",    "few",     "more",
        "most",      "other",     "some",       "such",    "no",      "nor",     "not",
        "only",      "own",       "same",       "so",      "than",    "too",     "very",
        "s",         "t",         "can",        "will",    "just",    "don",     "don't",
        "should",    "should've", "now",        "d",       "ll",      "m",       "o",
        "re",        "ve",        "y",          "ain",     "aren",    "aren't",  "couldn",
        "couldn't",  "didn",      "didn't",     "doesn",   "doesn't", "hadn",    "hadn't",
        "hasn",      "hasn't",    "haven",      "haven't", "isn",     "isn't",   "ma",
        "mightn",    "mightn't",  "mustn",      "mustn't", "needn",   "needn't", "shan",
        "shan't",    "shouldn",   "shouldn't",  "wasn",    "wasn't",  "weren",   "weren't",
        "won",       "won't",     "wouldn",     "wouldn't"};
    // The function-local static is built on the first call and shared afterwards; callers get a
    // reference to it.
    return words;
}

bool is_stopword(std::string_view lower_case_word) {
    // The order of the list is kept for stopwords(), so a sorted copy is made once to allow binary
    // search; the lambda runs only on the first call.
    static const auto sorted = [] {
        auto words = stopwords();
        std::sort(words.begin(), words.end());
        return words;
    }();
    // Matching is exact and case-sensitive, so the caller must lower-case first: "the" is found
    // but "The" is not, and an empty string gives false. The string_view key is compared against
    // the stored strings without building a string.
    return std::binary_search(sorted.begin(), sorted.end(), lower_case_word);
}

} // namespace varnelo::nlp
