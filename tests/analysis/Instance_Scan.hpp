#pragma once

#include <string>
#include <string_view>
#include <vector>

// The straightforward instance phrases: a phrase from every proper noun of the text, and every
// candidate compared with every phrase. Quadratic in a run of names, but plainly right, so the
// phrase building of the program is checked against it.
namespace varnelo::instance_scan {

// The instances of `text`, given lower-cased proper nouns and capitalised words.
std::vector<std::string> instance_phrases(std::string_view text,
                                          const std::vector<std::string>& proper_nouns,
                                          const std::vector<std::string>& capitalised);

} // namespace varnelo::instance_scan
