/*
 * Registers the "map" subcommand, which reads a relations table, loads the chosen dictionaries and
 * prints one JSON object per row that map_relations returns. Each object pairs the child and
 * parent mappings with the row's relation and kg value.
 */
#include "cli/Commands.hpp"
#include "hierarchy/Tree_Creation.hpp"
#include "resources/Base_Selection.hpp"

#include <memory>

namespace varnelo::cli {

namespace {

struct MapOptions {
    std::vector<std::string> dictionaries;
    std::string table;
};

// A term counts as found when it has a line, and only then is iri() asked for; an unfound term
// prints a null iri.
ordered_json term_json(const MappedTerm& term) {
    return {{"term", term.term},
            {"found", term.line.has_value()},
            {"iri", term.line ? ordered_json(term.iri()) : ordered_json(nullptr)}};
}

} // namespace

void add_map_command(CLI::App& app) {
    auto options = std::make_shared<MapOptions>();
    auto* cmd = app.add_subcommand(
        "map", "Map the child and parent terms of a relations table (CSV or Excel workbook) onto "
               "the things of dictionaries, one object per row of the mapping window: "
               "[{\"child\": {\"term\", \"found\", \"iri\"}, \"relation\", \"parent\": {...}, "
               "\"kg\"}, ...]");
    cmd->add_option("--dict", options->dictionaries,
                    "dictionary file name in Dictionaries/, e.g. \"pizza (97).json\"")
        ->required();
    cmd->add_option("TABLE", options->table, "relations or mapping table")->required();
    cmd->callback([options] {
        // stdout carries the JSON result, so the progress lines go to stderr.
        const auto selected = choose_dict(options->dictionaries, "Dictionaries", std::cerr);
        // read_table reads the table in whatever format it has, and relation_rows turns its rows
        // into the relations that map_relations takes.
        const auto relations = relation_rows(read_table(options->table));
        ordered_json rows = ordered_json::array();
        for (const auto& row : map_relations(relations, selected, std::cerr)) {
            rows.push_back({{"child", term_json(row.child)},
                            {"relation", row.relation},
                            {"parent", term_json(row.parent)},
                            {"kg", row.kg}});
        }
        print_json(rows);
    });
}

} // namespace varnelo::cli
