#pragma once

// The English language layer every suggestion rests on. One header for the whole interface so
// the analyses depend on what it offers, not on how each piece is built.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnelo::nlp {

// Sentence splitting, then Penn Treebank word splitting: clitics (n't, 's, 're, 'm) and the
// punctuation around words become tokens; abbreviations, decimals, numbers with commas and
// hyphenated words stay whole; double quotes become `` and ''.
std::vector<std::string> sent_tokenize(std::string_view text);
std::vector<std::string> word_tokenize(std::string_view text);

// Penn Treebank tags for already tokenised words of one sentence.
using TaggedToken = std::pair<std::string, std::string>;
std::vector<TaggedToken> pos_tag(const std::vector<std::string>& tokens);

// The standard English stopword list (179 lower-case words), in its usual order.
const std::vector<std::string>& stopwords();
bool is_stopword(std::string_view lower_case_word);

// WordNet 3.0. Part of speech letters: 'n', 'v', 'a' (satellites 's' included), 'r'.
struct Synset {
    char pos = 'n';
    std::vector<std::string> lemma_names; // multi-word names joined by "_"
};
// Every synset of the word over all parts of speech (noun, verb, adjective, adverb; within each
// WordNet's sense order), found through its base forms.
std::vector<Synset> synsets(std::string_view word);
// The noun lemmatizer: the shortest base form of the word as a noun, or the word itself when
// WordNet does not know it as a noun.
std::string lemmatize_noun(std::string_view word);

// Inflection of nouns. singular_noun gives std::nullopt when the word is not a plural noun.
std::string plural_noun(std::string_view noun);
std::optional<std::string> singular_noun(std::string_view word);

// Bigram collocations in a window of two, scored by Dunning's log-likelihood ratio.
struct ScoredBigram {
    std::string first;
    std::string second;
    double score = 0;
};
// Every distinct adjacent pair of `words`, by descending score, ties in ascending pair order.
std::vector<ScoredBigram> rank_bigrams_by_likelihood_ratio(const std::vector<std::string>& words);

} // namespace varnelo::nlp
