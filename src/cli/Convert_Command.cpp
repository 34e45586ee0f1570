/*
 * Registers the "convert" subcommand, which turns an ontology into a dictionary file with
 * create_dictionary and prints the written file's name and its count of things. The path is held
 * in a shared string so that it outlives this function and the callback can still read it.
 */
#include "cli/Commands.hpp"
#include "resources/Base_Creation.hpp"

#include <memory>

namespace varnelo::cli {

void add_convert_command(CLI::App& app) {
    auto path = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand(
        "convert", "Convert an RDF/XML ontology into its resource dictionary in Dictionaries/ "
                   "and print {\"dictionary\", \"things\"}");
    cmd->add_option("path", *path,
                    "the ontology's path in the working directory, e.g. "
                    "Knowledge_Bases/pizza")
        ->required();
    cmd->callback([path] {
        // stdout carries the JSON result, so the progress lines go to stderr.
        const auto written = create_dictionary(*path, std::cerr);
        print_json({{"dictionary", written.file_name}, {"things", written.things}});
    });
}

} // namespace varnelo::cli
