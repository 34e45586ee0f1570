/*
 * Keeps the term table for the whole run, fills it from the definition chooser, and writes it out
 * as terms CSV files; it also orders and quotes terms for the exploration window. An entry moves
 * through fixed steps: open_entry records its count text, store_meaning adds the meaning only
 * while a count is present and no meaning is stored, and gather_rows takes only entries holding
 * both. Both download paths write the gathered rows first and only then empty those entries, so a
 * later download never repeats them. Entries still waiting for their meaning are left alone.
 */
#include "definitions/Thing_Addition.hpp"

#include "platform/Csv.hpp"
#include "platform/Files.hpp"
#include "platform/Text.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace varnelo {

namespace {

// The copulas of preprocess_with_is, in the order that decides.
constexpr std::array<std::string_view, 18> copulas{"is a",
                                                   "is part of",
                                                   "is an",
                                                   "is part of the",
                                                   "are part of the",
                                                   "is a part of the",
                                                   "are a part of the",
                                                   "are part of",
                                                   "is a part of",
                                                   "are a part of",
                                                   "are a",
                                                   "are the",
                                                   "is the",
                                                   "are",
                                                   "is part of an",
                                                   "is part of a",
                                                   "was a",
                                                   "was the"};

// Applied in this order to the whole text by rewrite_source_tags, so "A pet. (Wikipedia)" becomes
// "A pet. (Source: Wikipedia)".
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> tag_rewrites{{
    {"(Wikipedia)", "(Source: Wikipedia)"},
    {"(Wordnet)", "(Source: Wordnet)"},
    {"(Merriam-Webster)", "(Source:Merriam-Webster)"},
    {"Save without meaning", ""},
    {"(MeSH)", "(Source: MeSH)"},
    {"(Free Dictionary)", "(Source: Free Dictionary)"},
    {"(Cambridge Dictionary)", "(Source: Cambridge Dictionary)"},
    {"(Wikitionary)", ""},
}};

// The leading byte plus the continuation bytes after it, so order_terms groups by a whole
// character rather than its first byte.
std::string first_code_point(std::string_view s) {
    if (s.empty()) {
        return "";
    }
    std::size_t n = 1;
    while (n < s.size() && is_continuation_byte(s[n])) {
        ++n;
    }
    return std::string(s.substr(0, n));
}

// The byte where the lower-cased form of `text` holding `needle` begins in `text` itself, so
// that a letter whose lower case is longer or shorter never cuts a character in two.
std::optional<std::size_t> find_lower_cased(std::string_view text, std::string_view needle) {
    std::string lower;
    std::vector<std::size_t> origin; // byte of `text` each byte of `lower` comes from
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos + 1;
        while (next < text.size() && is_continuation_byte(text[next])) {
            ++next;
        }
        const std::string piece = to_lower(text.substr(pos, next - pos));
        lower += piece;
        // Every byte of the lowered piece points back to the first byte of its character, so a
        // match that starts inside a piece whose length changed still maps to a character
        // boundary.
        origin.insert(origin.end(), piece.size(), pos);
        pos = next;
    }
    const auto found = lower.find(needle);
    if (found == std::string::npos) {
        return std::nullopt;
    }
    return origin[found];
}

// The copulas are tried in array order and the first one found anywhere wins, not the earliest in
// the text. A match may sit inside a longer word: "this about" holds "is a" and yields "is about".
std::string recast(const std::string& text) {
    for (const auto copula : copulas) {
        if (const auto at = find_lower_cased(text, copula)) {
            return text.substr(*at);
        }
    }
    // With no copula, an article in front only needs "is ": "an animal" gives "is an animal",
    // while "dog" gives "is a dog".
    const auto first_word = split_at(to_lower(trim(text)), ' ').front();
    if (first_word == "a" || first_word == "an" || first_word == "the" || first_word == "any") {
        return "is " + text;
    }
    return text.empty() ? text : "is a " + text;
}

// The cell must be a number from its first byte to its last, so "12 " and "" both throw. The row
// is counted from 1 with the header as row 1, which read_terms_csv passes as r + 1.
long long whole_number(std::string_view cell, const std::filesystem::path& file, std::size_t row) {
    long long value = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (cell.empty() || error != std::errc() || end != cell.data() + cell.size()) {
        throw std::runtime_error(file.string() + ", row " + std::to_string(row) +
                                 ": \"No. of Occurences\" holds \"" + std::string(cell) +
                                 "\", not a whole number");
    }
    return value;
}

// Columns are found by header name, so their order in the file does not matter. Everything is read
// and checked before any caller writes, so a bad file throws with the file and the table
// unchanged.
std::vector<TermRow> read_terms_csv(const std::filesystem::path& file) {
    const auto records = parse_csv(read_file(file), file.string());
    if (records.empty()) {
        throw std::runtime_error(file.string() + ": empty file, not a terms CSV");
    }
    const CsvRow& header = records.front();
    std::array<std::size_t, 4> at{};
    for (std::size_t c = 0; c < terms_csv_columns.size(); ++c) {
        const auto found = std::find(header.begin(), header.end(), terms_csv_columns[c]);
        if (found == header.end()) {
            throw std::runtime_error(file.string() + ": no column \"" +
                                     std::string(terms_csv_columns[c]) +
                                     "\", so it is not a terms CSV");
        }
        at[c] = static_cast<std::size_t>(found - header.begin());
    }
    std::vector<TermRow> rows;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRow& record = records[r];
        // A record shorter than the header gives "" for its missing cells instead of failing.
        const auto cell = [&](std::size_t c) -> std::string {
            return at[c] < record.size() ? record[at[c]] : "";
        };
        rows.push_back({cell(0), cell(1), whole_number(cell(2), file, r + 1), cell(3)});
    }
    return rows;
}

// The entries that gave rows are emptied; their keys stay.
void empty_gathered_entries(TermTable& table) {
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->second.count && it->second.stored) {
            it.value() = TermEntry{};
        }
    }
}

// Stable, so rows with equal counts keep the order they came in, such as the table's order.
void sort_by_count(std::vector<TermRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TermRow& a, const TermRow& b) { return a.count > b.count; });
}

} // namespace

// Example with counts ant 2, apple 5, bee 1: {"bee", "ant", "apple", "ant"} becomes {"apple",
// "ant", "bee"}. The terms are deduplicated and sorted alphabetically first, so the stable sort by
// first character and then by count keeps ties alphabetical.
std::vector<std::string> order_terms(const std::vector<std::string>& terms,
                                     const OccurrenceCounts& counts) {
    std::vector<std::string> listed;
    for (const auto& term : terms) {
        if (counts.contains(term)) {
            listed.push_back(term);
        }
    }
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    std::stable_sort(listed.begin(), listed.end(), [&](const std::string& a, const std::string& b) {
        const auto first_a = first_code_point(a);
        const auto first_b = first_code_point(b);
        if (first_a != first_b) {
            return first_a < first_b;
        }
        return counts.at(a) > counts.at(b);
    });
    return listed;
}

// Only the text is lower-cased; the term is searched as given, so only a lower-case term can
// match.
std::optional<std::string> context_sentence(std::string_view text, std::string_view term) {
    for (const auto& piece : split_at(to_lower(text), '.')) {
        if (piece.find(term) != std::string::npos) {
            return piece + ".";
        }
    }
    return std::nullopt;
}

std::string count_text(std::string_view term, const OccurrenceCounts& counts) {
    const auto found = counts.find(to_lower(term));
    return found == counts.end() ? "" : std::to_string(found->second);
}

// Assigning a fresh entry drops any meaning stored earlier for this term, so reopening the chooser
// starts the term over.
void open_entry(TermTable& table, std::string_view term, const OccurrenceCounts& counts) {
    table[to_lower(term)] = TermEntry{count_text(term, counts), std::nullopt};
}

std::string rewrite_source_tags(std::string text) {
    for (const auto& [tag, stored] : tag_rewrites) {
        text = replace_all(text, tag, stored);
    }
    return text;
}

std::vector<std::string> preprocess_with_is(const std::vector<std::string>& texts) {
    std::vector<std::string> recast_texts;
    recast_texts.reserve(texts.size());
    for (const auto& text : texts) {
        recast_texts.push_back(recast(text));
    }
    return recast_texts;
}

// The source tags are rewritten before recasting, so the copula search runs on the stored form of
// the text.
void store_meaning(TermTable& table, std::string_view term,
                   const std::vector<std::string>& chosen_definitions,
                   const std::vector<std::string>& chosen_synonyms) {
    auto found = table.find(to_lower(term));
    // Missing, emptied or already stored entries are skipped, so a second chooser for the same
    // term cannot overwrite the first Store.
    if (found == table.end() || !found->second.count || found->second.stored) {
        return;
    }
    std::vector<std::string> rewritten;
    for (const auto& text : chosen_definitions) {
        rewritten.push_back(rewrite_source_tags(text));
    }
    found.value().stored = StoredMeaning{preprocess_with_is(rewritten), join(chosen_synonyms, ",")};
}

std::vector<TermRow> gather_rows(const TermTable& table) {
    std::vector<TermRow> rows;
    for (const auto& [term, entry] : table) {
        if (!entry.count || !entry.stored) {
            continue;
        }
        long long count = 0;
        // The result of from_chars is not checked, so a count text of "" leaves the count at 0.
        std::from_chars(entry.count->data(), entry.count->data() + entry.count->size(), count);
        const auto& definitions = entry.stored->definitions;
        if (definitions.empty()) {
            // An entry stored with no definitions still gives one row, with a single blank as its
            // definition.
            rows.push_back({term, " ", count, entry.stored->synonyms});
        }
        for (const auto& definition : definitions) {
            rows.push_back({term, definition, count, entry.stored->synonyms});
        }
    }
    return rows;
}

void empty_term_table(TermTable& table) {
    for (auto it = table.begin(); it != table.end(); ++it) {
        it.value() = TermEntry{};
    }
}

std::string format_terms_csv(const std::vector<TermRow>& rows) {
    std::vector<CsvRow> records{CsvRow(terms_csv_columns.begin(), terms_csv_columns.end())};
    for (const auto& row : rows) {
        records.push_back({row.things, row.definition, std::to_string(row.count), row.synonyms});
    }
    return format_csv(records);
}

// localtime_r fills the struct with local time; the fixed pattern always fits in the 64-byte
// buffer.
std::string terms_file_name(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    std::strftime(name, sizeof name, "Varnelo_Terms_%H%M%S_%m%d%Y.csv", &local);
    return name;
}

std::optional<std::filesystem::path>
download_to_new_csv(TermTable& table, const std::filesystem::path& results_folder,
                    std::time_t when) {
    auto rows = gather_rows(table);
    if (rows.empty()) {
        return std::nullopt;
    }
    sort_by_count(rows);
    // The write comes before the emptying, so entries are cleared only after the write has
    // returned.
    const auto file = results_folder / terms_file_name(when);
    write_file_atomically(file, format_terms_csv(rows));
    empty_gathered_entries(table);
    return file;
}

bool download_to_existing_csv(TermTable& table, const std::filesystem::path& file) {
    const auto gathered = gather_rows(table);
    if (gathered.empty()) {
        return false;
    }
    auto rows = read_terms_csv(file);
    rows.insert(rows.end(), gathered.begin(), gathered.end());

    // Summed by term and definition together. For example, a file row (dog, "is a pet", 3,
    // "hound") and a gathered row (dog, "is a pet", 2, "hound") both become 5, and the set below
    // keeps only one of them.
    std::map<std::pair<std::string, std::string>, long long> sums;
    for (const auto& row : rows) {
        sums[{row.definition, row.things}] += row.count;
    }
    std::vector<TermRow> merged;
    std::set<std::tuple<std::string, std::string, long long, std::string>> seen;
    // Rows that share a term and definition but differ in synonyms all carry the same summed count
    // and are kept as separate rows.
    for (auto row : rows) {
        row.count = sums[{row.definition, row.things}];
        if (seen.emplace(row.things, row.definition, row.count, row.synonyms).second) {
            merged.push_back(std::move(row));
        }
    }
    // The second stable sort keeps the count order within each term, so the file ends up with
    // terms in descending byte order and the highest count first within a term.
    sort_by_count(merged);
    std::stable_sort(merged.begin(), merged.end(),
                     [](const TermRow& a, const TermRow& b) { return a.things > b.things; });
    write_file_atomically(file, format_terms_csv(merged));
    empty_gathered_entries(table);
    return true;
}

} // namespace varnelo
