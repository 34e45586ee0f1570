/*
 * Registers the "explore" subcommand, which runs explore_text over a text file's contents as
 * read_text returns them and prints the result's JSON form; the file name is kept in a shared
 * string for the callback.
 */
#include "annotation/Annotation.hpp"
#include "cli/Commands.hpp"

#include <memory>

namespace varnelo::cli {

void add_explore_command(CLI::App& app) {
    auto text_file = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand(
        "explore", "Explore a text file without resources, as the \"Explore Text\" entries do: "
                   "parts of speech and candidate classes, relations and instances");
    cmd->add_option("textfile", *text_file, "the text to explore (UTF-8)")->required();
    // Progress lines go to stderr: stdout carries the JSON result.
    cmd->callback(
        [text_file] { print_json(to_json(explore_text(read_text(*text_file), std::cerr))); });
}

} // namespace varnelo::cli
