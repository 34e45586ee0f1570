#pragma once

#include "analysis/Candidate_Extraction.hpp"
#include "resources/Base_Selection.hpp"
#include "resources/Class_Hierarchy.hpp"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// A run of the rebuilt text: plain text, or a link to `uri` made for the `Exact_Match` key `key`.
struct TextRun {
    std::string text;
    std::string uri;
    std::string key;

    bool operator==(const TextRun&) const = default;
};

// What one "Annotate Text" finds; the window's buttons act on it for as long as they live.
struct AnnotationRun {
    AnalysisResult analysis;
    std::vector<CoverageRow> coverage;
    std::size_t word_count = 0;
    CandidateTerms terms;
    std::vector<AncestryLine> named_entity_lines; // shifted
    // Re-spaced when the text box is rebuilt, otherwise the text as read.
    std::string text;
    // The rebuilt text box; empty when nothing matched exactly and the text stays as it is.
    std::vector<TextRun> text_runs;
    double time_taken = 0; // seconds of matching and coverage
};

// Matching, coverage, candidates, ancestry lines of the matched individuals and the rebuilt text
// of `text` (the text box's content, ending in a line break) against the selected resources.
AnnotationRun annotation_run(std::string_view text, const SelectedBases& selected,
                             std::ostream& diagnostics = std::cout);

// A blank put beside each of . , ; ( ) { } [ ] ' ? where its first occurrence has none; the
// neighbours of the first occurrence decide for every occurrence of that character.
std::string respace(std::string_view text);

// The words of the text separated by single blanks, every occurrence of an `Exact_Match` key a
// link to its URI, shown as the key writes it. Characters around a match inside a word ("!",
// "-forming", a plural ending) are kept.
std::vector<TextRun> link_matches(std::string_view text, const MatchMap& Exact_Match);

// Short name of the ontology of a URI: the text before its local name's "#" or "_", or its
// last path segment but one; a namespace key of `prefix` that occurs in the URI wins.
std::string prefix_label(const std::string& uri, const PrefixMap& prefix);

// One line of the coverage window per resource.
std::vector<std::string> coverage_texts(const std::vector<CoverageRow>& rows,
                                        std::size_t word_count);

// A text looked at without any resource: its words by part of speech and the candidates
// proposed from them, with their occurrences.
struct TextExploration {
    PosGroups entire_pos;
    std::string input_string;
    PosGroups POS_dict;
    OccurrenceCounts class_counts;
    OccurrenceCounts relation_counts;
    OccurrenceCounts instance_counts;
    std::vector<std::string> class_name;
    std::vector<std::string> relations;
    std::vector<std::string> instances;
};

// The text analysed with no resources, and candidate classes, relations and instances proposed
// from all its words. Writes "TIME TAKEN: " to `diagnostics`.
TextExploration explore_text(std::string_view text, std::ostream& diagnostics = std::cout);

ordered_json to_json(const TextExploration& exploration);

} // namespace varnelo
