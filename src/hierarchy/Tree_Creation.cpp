/*
 * Converts relation triples to and from tables and CSV text, writes them to a new timestamped file
 * or ahead of the rows of an existing one, and looks up their terms among the things of selected
 * knowledge resources. Both writers build the text with relations_csv and hand it to
 * write_file_atomically. parent_exploration logs the phrase-building result and then flattens
 * candidate counts. map_relations predicts ancestry lines for every child and parent term, groups
 * the lines by resource with split_by_resource, and builds one mapping row per relation and
 * resource.
 */
#include "hierarchy/Tree_Creation.hpp"

#include "analysis/collocations.hpp"
#include "platform/Csv.hpp"
#include "platform/Files.hpp"
#include "platform/Text.hpp"

#include <unordered_set>

namespace varnelo {

namespace {

// Written as the first row by relations_csv and compared exactly with an existing file's columns
// by append_relations, so a different case, order or extra column makes the comparison fail.
const std::vector<std::string> relations_heading{"Child", "Relation", "Parent"};

// Yields empty text for an all-blank term; "  Dog \n" gives "dog".
std::string trimmed_lower(const std::string& term) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = term.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    // find_last_not_of cannot return npos here, since a non-blank character was found.
    return to_lower(term.substr(first, term.find_last_not_of(blanks) - first + 1));
}

// The blank before the "(" stays, as the table has always shown it.
std::string kg_name(const std::string& resource) {
    // Without a "(" find returns npos and substr keeps the whole name; "Foo (bar)" gives "Foo ".
    return resource.substr(0, resource.find('('));
}

// The found lines of one selected resource, as (first label lower-cased, line).
using ResourceLines = std::vector<std::pair<std::string, const AncestryLine*>>;

// Resources come in the order of selected.base1. A line is listed under every resource whose URIs
// hold its first URI, and the pointers refer into `lines`, which must outlive the result.
std::vector<std::pair<std::string, ResourceLines>>
split_by_resource(const std::vector<AncestryLine>& lines, const SelectedBases& selected) {
    std::vector<std::pair<std::string, ResourceLines>> split;
    for (const auto& [resource, uris] : selected.base1) {
        const std::unordered_set<std::string> own(uris.begin(), uris.end());
        ResourceLines found;
        for (const auto& line : lines) {
            if (own.contains(line.uri.front())) {
                found.emplace_back(to_lower(line.labels.front()), &line);
            }
        }
        split.emplace_back(resource, std::move(found));
    }
    return split;
}

} // namespace

std::vector<RelationTriple> relation_rows(const Table& table) {
    std::vector<RelationTriple> relations;
    relations.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        // A row shorter than three cells gives empty text for the missing ones.
        const auto cell = [&row](std::size_t i) {
            return i < row.size() ? row[i].text : "";
        };
        relations.push_back({cell(0), cell(1), cell(2)});
    }
    return relations;
}

std::string relations_csv(const std::vector<RelationTriple>& relations) {
    // The heading is always the first row, even when there are no relations.
    std::vector<CsvRow> rows{relations_heading};
    rows.reserve(relations.size() + 1);
    for (const auto& r : relations) {
        rows.push_back({r.child, r.relation, r.parent});
    }
    return format_csv(rows);
}

std::string relations_file_name(const std::tm& local_time) {
    char name[64];
    const auto length =
        std::strftime(name, sizeof name, "Varnelo_Relations_%H%M%S_%m%d%Y.csv", &local_time);
    return std::string(name, length);
}

std::filesystem::path write_new_relations(const std::vector<RelationTriple>& selection,
                                          const std::filesystem::path& results,
                                          const std::tm& local_time) {
    std::filesystem::create_directories(results);
    const auto path = results / relations_file_name(local_time);
    write_file_atomically(path, relations_csv(selection));
    return path;
}

bool append_relations(const std::vector<RelationTriple>& selection,
                      const std::filesystem::path& file) {
    const Table existing = read_csv_table(file);
    // The check comes before any write, so a mismatched file is never rewritten.
    if (existing.columns != relations_heading) {
        return false;
    }
    // The new selection comes first and the old rows follow; rows present in both are kept twice.
    std::vector<RelationTriple> rows = selection;
    const auto old_rows = relation_rows(existing);
    rows.insert(rows.end(), old_rows.begin(), old_rows.end());
    write_file_atomically(file, relations_csv(rows));
    return true;
}

ParentExploration parent_exploration(const std::vector<std::string>& parents,
                                     std::ostream& diagnostics) {
    auto [words, counts] = iteration(parents);
    diagnostics << "Parent candidates: " << join(words, ", ") << '\n';
    // The counts are logged as iteration produced them, before the loop below sets each candidate
    // to 1.
    diagnostics << "Parent counts: " << to_json(counts).dump() << '\n';
    for (const auto& word : words) {
        counts[word] = 1;
    }
    return {words, std::move(counts), join(words, " ")};
}

std::vector<MappingRow> map_relations(const std::vector<RelationTriple>& relations,
                                      const SelectedBases& selected, std::ostream& diagnostics) {
    // Two terms per relation, child then parent, so a repeated term is predicted more than once.
    std::vector<std::string> terms;
    for (const auto& r : relations) {
        terms.push_back(r.child);
        terms.push_back(r.parent);
    }
    const auto lines = shifted(predict_line(selected.base, terms, diagnostics));
    const auto split = split_by_resource(lines, selected);
    // Labels from every resource together; this set decides only whether a relation gets the
    // "None" row.
    std::unordered_set<std::string> found_labels;
    for (const auto& line : lines) {
        found_labels.insert(to_lower(line.labels.front()));
    }

    std::vector<MappingRow> rows;
    for (const auto& r : relations) {
        // Terms are trimmed and lower-cased, while labels are only lower-cased, so a label with
        // edge blanks never matches.
        const std::string k1 = trimmed_lower(r.child);
        const std::string k2 = trimmed_lower(r.parent);
        // A relation with a term among the lines but under no resource of base1 gets no row at
        // all.
        if (!found_labels.contains(k1) && !found_labels.contains(k2)) {
            rows.push_back({{k1, std::nullopt}, r.relation, {k2, std::nullopt}, "None"});
            continue;
        }
        for (const auto& [resource, found] : split) {
            MappingRow row{{k1, std::nullopt}, r.relation, {k2, std::nullopt}, kg_name(resource)};
            // Several things of one resource may carry the term; the last one is the one shown.
            for (const auto& [label, line] : found) {
                // One label equal to both terms fills both sides of the row.
                if (label == k2) {
                    row.parent.line = *line;
                }
                if (label == k1) {
                    row.child.line = *line;
                }
            }
            // Resources that know neither term add nothing.
            if (row.child.line || row.parent.line) {
                rows.push_back(std::move(row));
            }
        }
    }
    return rows;
}

} // namespace varnelo
