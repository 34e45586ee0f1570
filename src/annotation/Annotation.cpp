/*
 * Annotates a text against the selected bases and explores a text for new vocabulary.
 * annotation_run times the analysis, extracts candidate terms and prints named-entity lines to the
 * diagnostics stream. When exact matches exist, it respaces the text and splits it into runs that
 * link each matched term to its URI. link_matches indexes every spelling of every key in the text
 * with its whitespace collapsed, then walks that text word by word, emitting plain and linked runs
 * so that none of its characters are lost. explore_text runs the analysis with no bases, proposes
 * candidates through create_phrase and counts them; to_json writes the result with its keys in a
 * fixed order.
 */
#include "annotation/Annotation.hpp"

#include "platform/Text.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

namespace varnelo {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The marks that respace pads with blanks.
constexpr std::array<char, 11> respaced_marks{'.', ',', ';', ')',  '(', '{',
                                              '}', '[', ']', '\'', '?'};

std::vector<std::string> named_entities(const MatchMap& All_Match) {
    // Keys of matches whose category is individual, in map order.
    std::vector<std::string> keys;
    for (const auto& [key, record] : All_Match) {
        if (record.category == category_individual) {
            keys.push_back(key);
        }
    }
    return keys;
}

// Where one spelling of a key (the key lowered, or its plural) stands as whole words in the
// joined text.
struct SpellingPlaces {
    // Bytes of the lowered spelling; each place is a start offset in the lowered text.
    std::size_t length;
    bool starts_with_word;
    // first_between searches these with lower_bound, so they must be ascending.
    std::vector<std::size_t> places;

    // The first place inside [from, to). Where a match ended, what follows counts as the start
    // of a text, so a spelling that begins with a mark cannot match there.
    std::optional<std::size_t> first_between(std::size_t from, std::size_t to) const {
        auto it = std::lower_bound(places.begin(), places.end(), from);
        if (it != places.end() && *it == from && from > 0 && !starts_with_word) {
            ++it;
        }
        // All places share one length, so if the first place at or after `from` ends beyond `to`,
        // every later one does too. For example, with a match that ended at 10, a spelling ",x"
        // placed at 10 is skipped.
        if (it != places.end() && *it + length <= to) {
            return *it;
        }
        return std::nullopt;
    }
};

SpellingPlaces spelling_places(const IndexedText& text, const std::string& lower) {
    // The first code point decides starts_with_word, so the spelling must not be empty.
    return {lower.size(), is_word_code_point(code_point_at(lower, 0)),
            text.whole_word_positions(lower)};
}

struct LinkKey {
    // Points into the match map, which must outlive the keys.
    const MatchMap::value_type* entry;
    SpellingPlaces term;
    std::optional<SpellingPlaces> plural;
    // Compared with the lowered matched piece to choose between the key's own spelling and the
    // text's.
    std::string lower;
};

// Byte offsets of the lowered text to those of the text: lowering keeps the number of code
// points, not always their lengths.
class OriginalOffsets {
public:
    explicit OriginalOffsets(const SearchText& text) {
        // ASCII text lowers byte for byte, so positions map to themselves and no table is built.
        if (text.ascii) {
            return;
        }
        offsets_.assign(text.lower.size() + 1, 0);
        std::size_t from = 0;
        // Each lead byte of the lowered text is given the offset of the matching code point in the
        // original, and the walk then skips that code point's continuation bytes; entries at
        // continuation bytes stay 0.
        for (std::size_t pos = 0; pos < text.lower.size(); ++pos) {
            if (!is_continuation_byte(text.lower[pos])) {
                offsets_[pos] = from;
                do {
                    ++from;
                } while (from < text.original.size() && is_continuation_byte(text.original[from]));
            }
        }
        // The end maps to the original's end, so a range can run to the end of the text.
        offsets_.back() = text.original.size();
    }
    std::size_t operator()(std::size_t lower_pos) const {
        return offsets_.empty() ? lower_pos : offsets_[lower_pos];
    }

private:
    std::vector<std::size_t> offsets_; // none for ASCII text
};

} // namespace

// Marks are handled in order of first appearance, and each is judged by the blanks around its
// first occurrence in the text as rewritten so far; every occurrence is then padded the same way.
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
        // In "end." the "." has no blank on either side, so every "." becomes " . ".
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
    // The words joined by single blanks, as the rebuilt text shows them. What is not yet shown
    // always starts where a match ended and ends with the last word read, so each key is only
    // looked for where the index places it between those two points.
    const IndexedText joined(join(split_whitespace(text), " "));
    const std::string_view lower = joined.text().lower;
    const std::string_view original = joined.text().original;
    if (lower.empty()) {
        return {};
    }
    // Byte offsets of each blank, then the end; word i ends at word_ends[i].
    std::vector<std::size_t> word_ends;
    for (auto blank = lower.find(' '); blank != std::string_view::npos;
         blank = lower.find(' ', blank + 1)) {
        word_ends.push_back(blank);
    }
    word_ends.push_back(lower.size());
    const OriginalOffsets original_at(joined.text());

    std::vector<LinkKey> keys;
    // The keys that may match once a word is read: those with a place ending in that word.
    std::vector<std::vector<std::size_t>> ending_in(word_ends.size());
    for (const auto& entry : Exact_Match) {
        const SearchTerm term(entry.first);
        if (term.lower.empty()) {
            continue; // matches nothing visible
        }
        LinkKey key{&entry, spelling_places(joined, term.lower), std::nullopt, term.lower};
        if (term.lower_plural) {
            key.plural = spelling_places(joined, *term.lower_plural);
        }
        const auto file = [&](const SpellingPlaces& spelling) {
            for (const auto place : spelling.places) {
                // The first word ending at or after the place's end. In "new york city" (ends 3,
                // 8, 13), "new york" at 0 with length 8 is filed under word 1 and is tried once
                // "york" has been read.
                const auto word =
                    std::lower_bound(word_ends.begin(), word_ends.end(), place + spelling.length);
                ending_in[static_cast<std::size_t>(word - word_ends.begin())].push_back(
                    keys.size());
            }
        };
        file(key.term);
        if (key.plural) {
            file(*key.plural);
        }
        keys.push_back(std::move(key));
    }

    std::vector<TextRun> runs;
    // Empty pieces are dropped, and plain text is merged into a preceding plain run, so two
    // unlinked runs never stand side by side.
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
    const auto original_text = [&](std::size_t from, std::size_t to) {
        return std::string(original.substr(original_at(from), original_at(to) - original_at(from)));
    };
    std::size_t shown = 0; // in the lowered text
    // A key that matched may match again later in the same word ("star-star").
    std::vector<std::size_t> matched;
    for (std::size_t word = 0; word < word_ends.size(); ++word) {
        auto candidates = std::move(ending_in[word]);
        candidates.insert(candidates.end(), matched.begin(), matched.end());
        // Keys are tried in index order, so where two keys fit one word the one earlier in the map
        // is tried first; each match moves `shown`, and later keys can then only match after it.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        matched.clear();
        for (const auto k : candidates) {
            const auto& key = keys[k];
            // The term's own spelling is tried before its plural.
            auto found = key.term.first_between(shown, word_ends[word]);
            auto length = key.term.length;
            if (!found && key.plural) {
                found = key.plural->first_between(shown, word_ends[word]);
                length = key.plural->length;
            }
            if (!found) {
                continue;
            }
            emit(original_text(shown, *found));
            auto piece = original_text(*found, *found + length);
            // The key writes the term as the text first did; a plural keeps this place's form so
            // that no letter of the text is lost.
            emit(key.lower == to_lower(piece) ? key.entry->first : std::move(piece),
                 key.entry->second.uri, key.entry->first);
            shown = *found + length;
            // A key is tried once per word, so its next place in the same word is found when the
            // following word is read.
            matched.push_back(k);
        }
    }
    // The text after the last match, or all of it when nothing matched.
    emit(original_text(shown, lower.size()));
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
        // For "a/b/c" the label is the segment before the last one, "b".
        from = before == none ? 0 : before + 1;
        to = slash != none ? slash : (uri.empty() ? 0 : uri.size() - 1);
    }
    std::string label = to > from ? uri.substr(from, to - from) : "";
    for (const auto& [key, name] : prefix) {
        // A prefix key found anywhere in the URI replaces the label; when several are found, the
        // last in map order wins.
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
        // One sentence per row, all sharing the same word count.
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

    // Only the analysis and the coverage computation are timed.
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
    // The named-entity lines are printed as one JSON array before they are shifted and stored.
    diagnostics << printed.dump() << '\n';
    run.named_entity_lines = shifted(lines);

    diagnostics << "TIME TAKEN (search and retrieval): " << run.time_taken << '\n';

    // Without exact matches the text is kept as given and no runs are made; otherwise the respaced
    // text is both stored and linked, so its runs rebuild it with the whitespace collapsed.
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
    // Empty bases; the timing also covers create_phrase, and All_Match keeps already matched terms
    // out of the phrases.
    auto analysis = all_functions(text, {}, {}, diagnostics);
    auto candidates =
        create_phrase(analysis.Unmatched, analysis.POS_dict, text, analysis.All_Match, capitalised);
    const auto elapsed = seconds_between(start, Clock::now());
    const auto words = text_words(text);

    TextExploration exploration;
    exploration.class_counts = candidate_occurrences(candidates.classes, words.without_stopwords);
    exploration.relation_counts =
        candidate_occurrences(candidates.relations, words.without_stopwords);
    // Instances are counted against the words with stopwords kept, since an instance may hold a
    // connector such as "of".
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
    // ordered_json keeps the keys in the order they are set here.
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
