#pragma once

#include "analysis/Exact_Matching.hpp"
#include "analysis/Partial_Matching.hpp"

#include <string_view>

// The straightforward matchers: one scan of the whole text per label test, and one whole-word
// search per candidate per label. Slow, but plainly right, so the indexed matchers of the
// program are checked against them and measured against them.
namespace varnelo::label_scan {

ExactMatchResult exact_matches(std::string_view input_string, const ThingMap& base);

PartialMatches similar_words(std::string_view unmatched, const ThingMap& base,
                             const MatchMap& All_matches);

} // namespace varnelo::label_scan
