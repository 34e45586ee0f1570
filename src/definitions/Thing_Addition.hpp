#pragma once

#include "analysis/Pos_Grouping.hpp"
#include "platform/Ordered_Map.hpp"

#include <array>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// What the definition chooser stored for one term.
struct StoredMeaning {
    std::vector<std::string> definitions; // rewritten and recast; may be empty
    std::string synonyms;                 // chosen synonyms joined with ","
};

// One entry of the term table. It grows in two steps: the chooser's opening records the count
// text, Store adds the meaning. An emptied entry has neither.
struct TermEntry {
    std::optional<std::string> count; // "" when the term was missing from the counts
    std::optional<StoredMeaning> stored;
};

// Lower-cased term to its entry, for the whole program run.
using TermTable = ordered_map<std::string, TermEntry>;

// ---- the term exploration window's data ---------------------------------------------------

// The terms to list: sorted, grouped by first character, the most frequent first within a
// group (alphabetical among equal counts); terms without a count are left out, repeats listed
// once.
std::vector<std::string> order_terms(const std::vector<std::string>& terms,
                                     const OccurrenceCounts& counts);

// The first piece of the lower-cased text between full stops that contains the term, with its
// full stop; std::nullopt when no piece does.
std::optional<std::string> context_sentence(std::string_view text, std::string_view term);

// ---- the definition chooser's data --------------------------------------------------------

// The chooser's opening: the term's entry becomes its count text alone.
void open_entry(TermTable& table, std::string_view term, const OccurrenceCounts& counts);

// The count text of a term: its count, or "" when the counts do not hold it.
std::string count_text(std::string_view term, const OccurrenceCounts& counts);

// The source tags of an offered definition in their stored form; "Save without meaning" and
// the Wiktionary tag become nothing.
std::string rewrite_source_tags(std::string text);

// Each text recast to begin with a copula: cut to the first copula it contains, or given
// "is " / "is a " in front.
std::vector<std::string> preprocess_with_is(const std::vector<std::string>& texts);

// Store: the chosen offered definitions rewritten and recast, and the chosen synonyms, complete
// the term's entry. An entry that is not waiting for its meaning (emptied meanwhile, or
// completed by another chooser) stays as it is.
void store_meaning(TermTable& table, std::string_view term,
                   const std::vector<std::string>& chosen_definitions,
                   const std::vector<std::string>& chosen_synonyms);

// ---- the terms CSV ------------------------------------------------------------------------

inline constexpr std::array<std::string_view, 4> terms_csv_columns{"Things", "Definition",
                                                                   "No. of Occurences", "Synonyms"};

struct TermRow {
    std::string things;
    std::string definition;
    long long count = 0;
    std::string synonyms;

    bool operator==(const TermRow&) const = default;
};

// One row per stored definition of every completed entry; a single blank as the definition of
// an entry stored without any.
std::vector<TermRow> gather_rows(const TermTable& table);

// Every entry emptied, keys kept.
void empty_term_table(TermTable& table);

std::string format_terms_csv(const std::vector<TermRow>& rows);

// "Varnelo_Terms_%H%M%S_%m%d%Y.csv" for this local time.
std::string terms_file_name(std::time_t when);

// Writes the completed entries, most frequent first, to a new file in `results_folder` and
// empties them. Returns the file written, or std::nullopt when nothing was stored.
std::optional<std::filesystem::path>
download_to_new_csv(TermTable& table, const std::filesystem::path& results_folder,
                    std::time_t when);

// Merges the completed entries into an existing terms CSV: counts of rows with the same term
// and definition are summed, exact duplicates dropped, rows ordered by term then count, both
// descending. A file that is not a terms CSV is an error that changes neither the file nor the
// table. Returns false when nothing was stored.
bool download_to_existing_csv(TermTable& table, const std::filesystem::path& file);

} // namespace varnelo
