/*
 * Runs exact matching over an input text and assembles the analysis from it: per-resource coverage
 * counts, part-of-speech groups of the unmatched words with matched words removed, and JSON
 * progress lines on a diagnostics stream. all_functions calls exact_matches first because
 * coverage, tagging and filtering all read its maps, and it moves those maps into the result only
 * after they have been read. Coverage counts later become percentages, written as the shortest
 * decimal text that reads back as the same double.
 */
#include "analysis/All_functions.hpp"

#include "platform/Text.hpp"

#include <charconv>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

namespace varnelo {

namespace {

// Counts, for each resource, the match keys whose record names one of its URIs; a URI listed twice
// is counted once. With keys "cell" and "Cell" on u1 and "dog" on u2, a resource listing u1, u1
// and u3 gets 2.
Coverage count_coverage(const MatchMap& all, const ResourceUris& base1) {
    // Matches are few and a resource's things many: each thing is looked up among the matches
    // rather than every resource put in a set of its own.
    std::unordered_map<std::string_view, std::size_t> keys_per_uri;
    for (const auto& [key, record] : all) {
        ++keys_per_uri[record.uri];
    }
    Coverage coverage;
    for (const auto& [name, uris] : base1) {
        std::unordered_set<std::string_view> counted;
        std::size_t count = 0;
        for (const auto& uri : uris) {
            const auto it = keys_per_uri.find(uri);
            if (it != keys_per_uri.end() && counted.insert(uri).second) {
                count += it->second;
            }
        }
        coverage.insert_or_assign(name, count);
    }
    return coverage;
}

// Keeps each group's words that equal no lower-cased match key; a group whose words all go stays
// as an empty list.
PosGroups without_matched_words(const PosGroups& groups, const MatchMap& all) {
    std::unordered_set<std::string> matched;
    for (const auto& [key, record] : all) {
        matched.insert(to_lower(key));
    }
    PosGroups kept;
    for (const auto& [name, words] : groups) {
        auto& list = kept[name];
        for (const auto& word : words) {
            if (!matched.contains(word)) {
                list.push_back(word);
            }
        }
    }
    return kept;
}

} // namespace

AnalysisResult all_functions(std::string_view input_string, const ThingMap& base,
                             const ResourceUris& base1, std::ostream& diagnostics) {
    auto matches = exact_matches(input_string, base);
    AnalysisResult result;
    result.coverage = count_coverage(matches.All_matches, base1);
    // Tagging reads only the text that exact matching left unmatched.
    auto tagged = Tagger(input_string, matches.unmatched);
    result.POS_dict = without_matched_words(tagged.groups, matches.All_matches);
    // The moves come last: coverage, tagging and filtering above still read these maps and groups.
    result.Exact_Match = std::move(matches.Exact_Match);
    result.All_Match = std::move(matches.All_matches);
    result.Unmatched = std::move(matches.unmatched);
    result.occurences = std::move(tagged.counts);
    result.entire_POS = std::move(tagged.groups);

    diagnostics << "EXACT MATCHES: " << to_json(result.Exact_Match).dump() << "\n\n";
    diagnostics << "POS: " << to_json(result.POS_dict).dump() << "\n\n";
    diagnostics << "Coverage: " << to_json(result.coverage).dump() << "\n\n";
    return result;
}

// Gets the shortest round-trip digits from to_chars in scientific form, then places the decimal
// point itself. 12.5 gives "1.25e+01": digits 125, exponent 1, so two whole digits and "12.5".
std::string shortest_decimal_text(double value) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    if (ec != std::errc() || scientific.find_first_of("in") != std::string_view::npos) {
        return std::string(scientific); // infinities and NaN have no digits to shape
    }
    const bool negative = scientific.front() == '-';
    const auto e = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    // The exponent text keeps its sign, as in "+01" or "-07", which atoi reads.
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    std::string out = negative ? "-" : "";
    if (exponent < -4 || exponent >= 16) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += "." + digits.substr(1);
        }
        const auto magnitude = std::to_string(std::abs(exponent));
        // The magnitude is padded to two digits, so 8.333333333333333e-7 is written with "e-07".
        out +=
            std::string(exponent < 0 ? "e-" : "e+") + (magnitude.size() < 2 ? "0" : "") + magnitude;
    } else if (exponent < 0) {
        // 0.05 arrives as "5e-02", exponent -2, and becomes "0." plus one zero plus "5".
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            // 100 arrives as "1e+02": one digit for three whole places, so "100.0".
            out += digits + std::string(whole - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

std::vector<CoverageRow> coverage_percentage(const Coverage& coverage) {
    std::vector<CoverageRow> rows;
    for (const auto& [name, count] : coverage) {
        // A name without a count, or with a count of 0, comes from a file made by hand; it
        // gets no division rather than an infinite or undefined share.
        const auto things = thing_count(name);
        // A count of 3 against 12 things gives 25, written "25.0".
        const double percentage =
            things && *things > 0 ? static_cast<double>(count) / static_cast<double>(*things) * 100
                                  : 0.0;
        rows.push_back({display_name(name), shortest_decimal_text(percentage), count});
    }
    return rows;
}

PartialMatches partial_new(std::string_view input_string, const ThingMap& base,
                           const MatchMap& All_match, std::ostream& diagnostics) {
    auto matches = similar_words(input_string, base, All_match);
    diagnostics << "PARTIAL MATCHES: " << to_json(matches).dump() << "\n\n";
    return matches;
}

// The record becomes a five-element array in fixed field order: type labels, URI, subclassof,
// source name, category.
ordered_json to_json(const MatchRecord& record) {
    return ordered_json::array(
        {record.type_labels, record.uri, record.subclassof, record.source_name, record.category});
}

ordered_json to_json(const MatchMap& matches) {
    ordered_json out = ordered_json::object();
    for (const auto& [key, record] : matches) {
        append_new_member(out, key, to_json(record));
    }
    return out;
}

} // namespace varnelo
