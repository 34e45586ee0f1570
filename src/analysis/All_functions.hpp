#pragma once

#include "analysis/Exact_Matching.hpp"
#include "analysis/Partial_Matching.hpp"
#include "analysis/Pos_Grouping.hpp"
#include "resources/Base_Selection.hpp"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// Resource name to the number of matched texts naming one of its things.
using Coverage = ordered_map<std::string, std::size_t>;

struct AnalysisResult {
    MatchMap Exact_Match;
    MatchMap All_Match;
    PosGroups POS_dict; // entire_POS less the words equal to a lower-cased All_Match key
    std::string Unmatched;
    OccurrenceCounts occurences;
    Coverage coverage;
    PosGroups entire_POS;
};

struct CoverageRow {
    std::string display_name;
    std::string percentage;
    std::size_t count = 0;

    bool operator==(const CoverageRow&) const = default;
};

using ResourceUris = ordered_map<std::string, std::vector<std::string>>;

// Progress lines go to `diagnostics`: the batch companion keeps stdout for its result.
AnalysisResult all_functions(std::string_view input_string, const ThingMap& base,
                             const ResourceUris& base1, std::ostream& diagnostics = std::cout);

std::vector<CoverageRow> coverage_percentage(const Coverage& coverage);

// The shortest decimal text that reads back as the same double, ".0" kept for whole numbers,
// with an exponent below 0.0001 and from 1e16 on: 12.5, 100.0, 8.333333333333333e-07.
std::string shortest_decimal_text(double value);

PartialMatches partial_new(std::string_view input_string, const ThingMap& base,
                           const MatchMap& All_match, std::ostream& diagnostics = std::cout);

ordered_json to_json(const MatchRecord& record);
ordered_json to_json(const MatchMap& matches);

} // namespace varnelo
