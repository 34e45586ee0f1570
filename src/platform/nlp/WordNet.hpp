#pragma once

// Access to the WordNet 3.0 database below what Nlp.hpp offers: the tagger needs to know which
// parts of speech a word can have without paying for whole synsets.

#include <string>
#include <string_view>
#include <vector>

namespace varnelo::nlp::wordnet {

enum class Pos { noun = 0, verb = 1, adjective = 2, adverb = 3 };
inline constexpr Pos all_pos[] = {Pos::noun, Pos::verb, Pos::adjective, Pos::adverb};

// The base forms WordNet knows for `word` as `pos`: the word itself first when WordNet has it,
// then the forms from the exception lists or, without an exception, from the detachment rules.
// Only forms present in the index are returned, each once.
std::vector<std::string> morphy(std::string_view word, Pos pos);

// The base forms WordNet's exception list gives for an irregular `word` ("mice" -> "mouse"),
// in the list's order; empty for a regular word.
const std::vector<std::string>& exception_bases(std::string_view word, Pos pos);

// Whether WordNet lists `lemma` (lower case, "_" for blanks) in its index for `pos`.
bool in_index(std::string_view lemma, Pos pos);

} // namespace varnelo::nlp::wordnet
