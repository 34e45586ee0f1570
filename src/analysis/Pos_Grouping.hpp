#pragma once

#include "platform/Json_Layout.hpp"
#include "platform/Ordered_Map.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnelo {

// The eleven coarse word classes, always all present and in this order.
inline constexpr std::array<std::string_view, 11> pos_group_names{
    "NOUN", "PROPN", "VERB", "ADJ", "ADP", "ADV", "DET", "PRONOUN", "CON", "GERUND", "CD"};

// Group name to its distinct lower-case words, in the order they first appear in the text.
using PosGroups = ordered_map<std::string, std::vector<std::string>>;
// Lower-case word to the number of its tokens in the text, in order of first appearance.
using OccurrenceCounts = ordered_map<std::string, std::size_t>;

struct TaggedText {
    PosGroups groups;
    OccurrenceCounts counts;
};

// Eleven empty groups.
PosGroups empty_pos_groups();

// The group of a Penn Treebank tag, or an empty view for tags that belong to no group.
std::string_view pos_group_of_tag(std::string_view tag);

// Groups and counts the words of tagged tokens, in text order.
TaggedText group_tagged_tokens(const std::vector<std::pair<std::string, std::string>>& tagged);

// Tags the whole text. The second argument filters nothing: every caller relies on the groups
// of the whole text, and an empty one must not leave the groups empty.
TaggedText Tagger(std::string_view input_string, std::string_view unmatched);

ordered_json to_json(const PosGroups& groups);
// Also serves every other map from a name to a count, such as coverage.
ordered_json to_json(const OccurrenceCounts& counts);

} // namespace varnelo
