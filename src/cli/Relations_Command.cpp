/*
 * Registers the "relations" subcommand, which finds child, relation and parent triples and prints
 * them as an array of three-element arrays. Plain text goes through relations_from_text; with
 * --definitions, the saved definitions of a terms table go through relations_from_definitions.
 */
#include "annotation/Entry_Points.hpp"
#include "cli/Commands.hpp"
#include "platform/Files.hpp"

#include <memory>
#include <stdexcept>

namespace varnelo::cli {

namespace {

struct RelationsOptions {
    std::string file;
    bool definitions = false;
};

} // namespace

void add_relations_command(CLI::App& app) {
    auto options = std::make_shared<RelationsOptions>();
    auto* cmd = app.add_subcommand(
        "relations", "Discover genus-species and whole-part relations in a text file, or with "
                     "--definitions in a terms table: [[child, relation, parent], ...]");
    cmd->add_flag("--definitions", options->definitions,
                  "FILE is a terms table (CSV or Excel workbook) with a \"Definition\" column");
    cmd->add_option("FILE", options->file, "UTF-8 text file, or the terms table")->required();
    cmd->callback([options] {
        std::vector<RelationTriple> relations;
        if (options->definitions) {
            // saved_definitions gives nothing when the table has no "Definition" column, and the
            // command then stops with an error naming the file instead of printing an empty array.
            const auto saved = saved_definitions(read_table(options->file));
            if (!saved) {
                throw std::runtime_error(options->file + ": no \"Definition\" column (read as " +
                                         "a workbook when the path holds \".xls\", as CSV when " +
                                         "it holds \".csv\")");
            }
            relations = relations_from_definitions(*saved);
        } else {
            relations = relations_from_text(read_text(options->file));
        }
        ordered_json result = ordered_json::array();
        for (const auto& r : relations) {
            // Each triple prints as [child, relation, parent], in the order the finder returned
            // them.
            result.push_back({r.child, r.relation, r.parent});
        }
        print_json(result);
    });
}

} // namespace varnelo::cli
