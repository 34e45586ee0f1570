#pragma once

#include "annotation/Annotation.hpp"

#include <string_view>
#include <vector>

// The straightforward link search: after each word, every key is searched in what the text has
// not yet shown. Slow, but plainly right, so the indexed search of the program is checked and
// measured against it.
namespace varnelo::link_scan {

std::vector<TextRun> link_matches(std::string_view text, const MatchMap& Exact_Match);

} // namespace varnelo::link_scan
