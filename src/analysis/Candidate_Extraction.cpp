#include "analysis/Candidate_Extraction.hpp"

#include "platform/Regex.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace varnelo {

bool is_annotation_stopword(const std::string& word) {
    // Connectors stay: they hold multi-word terms such as "bank of the west" together.
    static const std::unordered_set<std::string> set = [] {
        std::unordered_set<std::string> words(nlp::stopwords().begin(), nlp::stopwords().end());
        for (const auto* kept : {"of", "in", "and", "on", "or"}) {
            words.erase(kept);
        }
        return words;
    }();
    return set.contains(word);
}

TextWords text_words(std::string_view text) {
    TextWords words;
    words.with_stopwords = split_at(remove_ascii_punctuation(text, true), ' ');
    for (const auto& piece : words.with_stopwords) {
        if (!is_annotation_stopword(piece)) {
            words.without_stopwords.push_back(piece);
        }
    }
    return words;
}

std::size_t cleaned_word_count(const TextWords& words) {
    return words.without_stopwords.size();
}

std::vector<std::string> capitalised_words(std::string_view text) {
    static const Regex capitalised(R"((?:(?<=^)|(?<=[^.]))\s+([A-Z][a-z]+))");
    std::vector<std::string> out;
    for (auto& match : capitalised.find_all(text)) {
        out.push_back(std::move(*match.groups[1]));
    }
    return out;
}

OccurrenceCounts candidate_occurrences(const std::vector<std::string>& candidates,
                                       const std::vector<std::string>& pieces) {
    // A candidate occurs where its words are consecutive words of the text (lines joined without
    // a blank, as the blank-delimited search of the lowered text found it), and the next
    // occurrence is looked for from the word after the next. The places of each word are
    // indexed so that a candidate is only compared where its first word stands.
    const auto words = split_at(to_lower(replace_all(join(pieces, " "), "\n", "")), ' ');
    std::unordered_map<std::string_view, std::vector<std::size_t>> places;
    for (std::size_t i = 0; i < words.size(); ++i) {
        places[words[i]].push_back(i);
    }
    OccurrenceCounts counts;
    for (const auto& candidate : candidates) {
        auto key = to_lower(candidate);
        const auto key_words = split_at(key, ' ');
        std::size_t count = 0;
        if (const auto it = places.find(key_words.front()); it != places.end()) {
            std::size_t free_from = 0;
            for (const auto place : it->second) {
                if (place >= free_from && place + key_words.size() <= words.size() &&
                    std::equal(key_words.begin(), key_words.end(),
                               words.begin() + static_cast<std::ptrdiff_t>(place))) {
                    ++count;
                    free_from = place + key_words.size() + 1;
                }
            }
        }
        counts.insert_or_assign(std::move(key), count);
    }
    return counts;
}

CandidateTerms extract_candidates(const AnalysisResult& analysis, std::string_view text,
                                  const TextWords& words,
                                  const std::vector<std::string>& capitalised) {
    CandidateTerms terms;
    terms.candidates =
        create_phrase(analysis.Unmatched, analysis.POS_dict, text, analysis.All_Match, capitalised);
    terms.class_counts = candidate_occurrences(terms.candidates.classes, words.without_stopwords);
    terms.relation_counts =
        candidate_occurrences(terms.candidates.relations, words.without_stopwords);
    terms.instance_counts = candidate_occurrences(terms.candidates.instances, words.with_stopwords);
    return terms;
}

} // namespace varnelo
