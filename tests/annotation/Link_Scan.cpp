#include "Link_Scan.hpp"

#include "platform/Text.hpp"

namespace varnelo::link_scan {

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

} // namespace varnelo::link_scan
