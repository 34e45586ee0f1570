#include "annotation/Annotation.hpp"

#include "platform/Text.hpp"

#include <algorithm>
#include <array>
#include <chrono>

namespace varnelo {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

constexpr std::array<char, 11> respaced_marks{'.', ',', ';', ')',  '(', '{',
                                              '}', '[', ']', '\'', '?'};

std::vector<std::string> named_entities(const MatchMap& All_Match) {
    std::vector<std::string> keys;
    for (const auto& [key, record] : All_Match) {
        if (record.category == category_individual) {
            keys.push_back(key);
        }
    }
    return keys;
}

} // namespace

std::string respace(std::string_view text) {
    std::vector<std::pair<std::size_t, char>> firsts;
    for (const char mark : respaced_marks) {
        if (const auto pos = text.find(mark); pos != std::string_view::npos) {
            firsts.emplace_back(pos, mark);
        }
    }
    std::sort(firsts.begin(), firsts.end());
    std::string out(text);
    for (const auto& first : firsts) {
        const char mark = first.second;
        // Only the space character counts as blank; a missing neighbour does not.
        const auto pos = out.find(mark);
        const bool blank_before = pos > 0 && out[pos - 1] == ' ';
        const bool blank_after = pos + 1 < out.size() && out[pos + 1] == ' ';
        const std::string from(1, mark);
        if (!blank_before && !blank_after) {
            out = replace_all(out, from, " " + from + " ");
        } else if (!blank_after) {
            out = replace_all(out, from, from + " ");
        } else if (!blank_before) {
            out = replace_all(out, from, " " + from);
        }
    }
    return out;
}

std::vector<TextRun> link_matches(std::string_view text, const MatchMap& Exact_Match) {
    std::vector<std::pair<SearchTerm, const MatchMap::value_type*>> keys;
    for (const auto& entry : Exact_Match) {
        keys.emplace_back(SearchTerm(entry.first), &entry);
    }
    std::vector<TextRun> runs;
    const auto emit = [&runs](std::string piece, std::string uri = {}, std::string key = {}) {
        if (piece.empty()) {
            return;
        }
        if (uri.empty() && !runs.empty() && runs.back().uri.empty()) {
            runs.back().text += piece;
        } else {
            runs.push_back({std::move(piece), std::move(uri), std::move(key)});
        }
    };
    // The words not yet shown, with the blank that separates them from what was shown.
    std::string pending;
    for (const auto& word : split_whitespace(text)) {
        if (!pending.empty() || !runs.empty()) {
            pending += ' ';
        }
        pending += word;
        SearchText current(pending);
        for (const auto& [term, entry] : keys) {
            const auto span = whole_words_span(term, current);
            if (!span) {
                continue;
            }
            auto piece = pending.substr(span->begin, span->end - span->begin);
            emit(pending.substr(0, span->begin));
            // The key writes the term as the text first did; a plural keeps this place's form so
            // that no letter of the text is lost.
            emit(term.lower == to_lower(piece) ? entry->first : std::move(piece), entry->second.uri,
                 entry->first);
            // The keys after this one are tried on what follows the match.
            pending.erase(0, span->end);
            current = SearchText(pending);
        }
    }
    emit(pending);
    return runs;
}

std::string prefix_label(const std::string& uri, const PrefixMap& prefix) {
    constexpr auto none = std::string::npos;
    const auto slash = uri.rfind('/');
    std::size_t from = slash == none ? 0 : slash + 1;
    std::size_t to = 0;
    if (const auto hash = uri.rfind('#'); hash != none) {
        to = hash;
    } else if (const auto underscore = uri.rfind('_'); underscore != none) {
        to = underscore;
    } else {
        // The last path segment but one.
        const auto before = slash == none || slash == 0 ? none : uri.rfind('/', slash - 1);
        from = before == none ? 0 : before + 1;
        to = slash != none ? slash : (uri.empty() ? 0 : uri.size() - 1);
    }
    std::string label = to > from ? uri.substr(from, to - from) : "";
    for (const auto& [key, name] : prefix) {
        if (uri.find(key) != none) {
            label = name;
        }
    }
    return label;
}

std::vector<std::string> coverage_texts(const std::vector<CoverageRow>& rows,
                                        std::size_t word_count) {
    std::vector<std::string> texts;
    for (const auto& row : rows) {
        texts.push_back("Things found- " + std::to_string(row.count) + " in " +
                        std::to_string(word_count) + " words (stopwords excluded). Coverage of " +
                        row.display_name + " is " + row.percentage);
    }
    return texts;
}

AnnotationRun annotation_run(std::string_view text, const SelectedBases& selected,
                             std::ostream& diagnostics) {
    AnnotationRun run;
    const auto words = text_words(text);
    run.word_count = cleaned_word_count(words);
    const auto capitalised = capitalised_words(text);

    const auto start = Clock::now();
    run.analysis = all_functions(text, selected.base, selected.base1, diagnostics);
    run.coverage = coverage_percentage(run.analysis.coverage);
    run.time_taken = seconds_between(start, Clock::now());

    run.terms = extract_candidates(run.analysis, text, words, capitalised);

    const auto lines =
        predict_line(selected.base, named_entities(run.analysis.All_Match), diagnostics);
    ordered_json printed = ordered_json::array();
    for (const auto& line : lines) {
        printed.push_back(to_json(line));
    }
    diagnostics << printed.dump() << '\n';
    run.named_entity_lines = shifted(lines);

    diagnostics << "TIME TAKEN (search and retrieval): " << run.time_taken << '\n';

    if (run.analysis.Exact_Match.empty()) {
        run.text = text;
    } else {
        run.text = respace(text);
        run.text_runs = link_matches(run.text, run.analysis.Exact_Match);
    }
    return run;
}

TextExploration explore_text(std::string_view text, std::ostream& diagnostics) {
    const auto capitalised = capitalised_words(text);
    const auto start = Clock::now();
    auto analysis = all_functions(text, {}, {}, diagnostics);
    auto candidates =
        create_phrase(analysis.Unmatched, analysis.POS_dict, text, analysis.All_Match, capitalised);
    const auto elapsed = seconds_between(start, Clock::now());
    const auto words = text_words(text);

    TextExploration exploration;
    exploration.class_counts = candidate_occurrences(candidates.classes, words.without_stopwords);
    exploration.relation_counts =
        candidate_occurrences(candidates.relations, words.without_stopwords);
    exploration.instance_counts = candidate_occurrences(candidates.instances, words.with_stopwords);
    diagnostics << "TIME TAKEN: " << elapsed << '\n';

    exploration.entire_pos = std::move(analysis.entire_POS);
    exploration.input_string = text;
    exploration.POS_dict = std::move(analysis.POS_dict);
    exploration.class_name = std::move(candidates.classes);
    exploration.relations = std::move(candidates.relations);
    exploration.instances = std::move(candidates.instances);
    return exploration;
}

ordered_json to_json(const TextExploration& exploration) {
    ordered_json out = ordered_json::object();
    out["entire_pos"] = to_json(exploration.entire_pos);
    out["input_string"] = exploration.input_string;
    out["POS_dict"] = to_json(exploration.POS_dict);
    out["class_counts"] = to_json(exploration.class_counts);
    out["relation_counts"] = to_json(exploration.relation_counts);
    out["instance_counts"] = to_json(exploration.instance_counts);
    out["class_name"] = exploration.class_name;
    out["relations"] = exploration.relations;
    out["instances"] = exploration.instances;
    return out;
}

} // namespace varnelo
