#pragma once

#include "analysis/Exact_Matching.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnelo {

// A label of a thing, and the thing's URI.
using LabelUri = std::pair<std::string, std::string>;
// WordNet noun base form of an unmatched word to the distinct things whose labels hold the word
// or one of its synonyms, words in order of first appearance.
using PartialMatches = ordered_map<std::string, std::vector<LabelUri>>;

PartialMatches similar_words(std::string_view unmatched, const ThingMap& base,
                             const MatchMap& All_matches);

ordered_json to_json(const PartialMatches& matches);

} // namespace varnelo
