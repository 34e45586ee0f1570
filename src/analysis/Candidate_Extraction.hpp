#pragma once

#include "analysis/All_functions.hpp"
#include "analysis/collocations.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// The text cut at blanks once ASCII punctuation other than the hyphen is gone. Empty pieces
// stay, and a line break stays inside its piece.
struct TextWords {
    std::vector<std::string> with_stopwords;
    std::vector<std::string> without_stopwords;
};

// The toolkit's stopwords less "of", "in", "and", "on", "or", compared exactly as written.
bool is_annotation_stopword(const std::string& word);

TextWords text_words(std::string_view text);

// Pieces of the text without stopwords, empty pieces included.
std::size_t cleaned_word_count(const TextWords& words);

// Capitalised words after white space that does not directly follow a full stop.
std::vector<std::string> capitalised_words(std::string_view text);

// Lower-cased candidate to its number of whole-word occurrences among `pieces`, counted
// left to right without overlap.
OccurrenceCounts candidate_occurrences(const std::vector<std::string>& candidates,
                                       const std::vector<std::string>& pieces);

struct CandidateTerms {
    PhraseCandidates candidates;
    OccurrenceCounts class_counts;    // in the text without stopwords
    OccurrenceCounts relation_counts; // in the text without stopwords
    OccurrenceCounts instance_counts; // in the text with stopwords: "bank of the west"
};

// Phrase building over the analysis of `text`, and the occurrences of each candidate.
CandidateTerms extract_candidates(const AnalysisResult& analysis, std::string_view text,
                                  const TextWords& words,
                                  const std::vector<std::string>& capitalised);

} // namespace varnelo
