/*
 * Turns text, or a terms table, into class–subclass relations. In both cases one string is tagged
 * with Tagger, and its groups go to class_subclass along with either the text itself or the map of
 * terms to definitions built by saved_definitions.
 */
#include "annotation/Entry_Points.hpp"

#include "analysis/Pos_Grouping.hpp"
#include "platform/Text.hpp"

namespace varnelo {

namespace {

// A missing cell becomes "0" rather than being skipped, so every row still yields a definition.
std::string text_or_zero(const TableCell& cell) {
    return cell.missing() ? "0" : cell.text;
}

} // namespace

std::optional<SavedDefinitions> saved_definitions(const Table& table) {
    const auto column = table.column_index("Definition");
    if (!column) {
        return std::nullopt;
    }
    SavedDefinitions saved;
    for (const auto& row : table.rows) {
        const std::string definition = text_or_zero(row[*column]);
        saved.definitions.push_back(definition);
        // A term that appears again overwrites its earlier definition in by_term, while
        // `definitions` keeps both.
        saved.by_term[text_or_zero(row.front())] = definition;
    }
    return saved;
}

std::vector<RelationTriple> relations_from_text(std::string_view input_string) {
    return class_subclass(Tagger(input_string, input_string).groups, input_string);
}

std::vector<RelationTriple> relations_from_definitions(const SavedDefinitions& saved) {
    const std::string joined = join(saved.definitions, " ");
    return class_subclass(Tagger(joined, joined).groups, saved.by_term);
}

} // namespace varnelo
