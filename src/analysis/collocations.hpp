#pragma once

#include "analysis/Exact_Matching.hpp"
#include "analysis/Pos_Grouping.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// Candidate vocabulary proposed for the expert to review.
struct PhraseCandidates {
    std::vector<std::string> classes;
    std::vector<std::string> relations;
    std::vector<std::string> instances;
};

struct BigramCandidates {
    std::vector<std::string> classes;   // in rank order
    std::vector<std::string> relations; // in rank order
    std::vector<std::string> proper_nouns;
};

struct WordsWithCounts {
    std::vector<std::string> words;
    OccurrenceCounts counts;
};

// Adjacent content words of the unmatched text, ranked by log-likelihood ratio and kept by the
// word classes of the pair.
BigramCandidates create_phrases_1(std::string_view unmatched, const PosGroups& groups);

// Runs of three to five words of the text, with and without stopwords at their ends, that hold
// no sentence mark inside and are not a matched term; in order of first appearance.
std::vector<std::string> create_phrases_2(std::string_view text, const MatchMap& matched_terms);

// Candidate classes, relations and instances. Only the keys of `matched_terms` are read.
PhraseCandidates create_phrase(std::string_view unmatched, const PosGroups& groups,
                               std::string_view text, const MatchMap& matched_terms,
                               const std::vector<std::string>& capitalised);

// Classes, then relations, then instances of the text, and the counts of its words.
WordsWithCounts group_all_words_from_parents(std::string_view text);
// The same for parent labels, taken as sentences of one text.
WordsWithCounts iteration(const std::vector<std::string>& parents);

} // namespace varnelo
