/*
 * Registers the "lines" subcommand. run_lines loads the chosen dictionaries from Dictionaries with
 * choose_dict, then prints as a JSON array each ancestry line that predict_line finds in the
 * merged base for the given terms.
 */
#include "cli/Commands.hpp"
#include "resources/Base_Selection.hpp"
#include "resources/Class_Hierarchy.hpp"

#include <memory>

namespace varnelo::cli {

namespace {

struct LinesOptions {
    std::vector<std::string> dictionaries;
    std::vector<std::string> terms;
};

void run_lines(const LinesOptions& options) {
    // Progress lines go to stderr: stdout carries the JSON result.
    const auto selected = choose_dict(options.dictionaries, "Dictionaries", std::cerr);
    ordered_json out = ordered_json::array();
    for (const auto& line : predict_line(selected.base, options.terms, std::cerr)) {
        out.push_back(to_json(line));
    }
    print_json(out);
}

} // namespace

void add_lines_command(CLI::App& app) {
    auto options = std::make_shared<LinesOptions>();
    auto* cmd = app.add_subcommand(
        "lines", "Print the ancestry lines of the classes and individuals labelled by the terms");
    // With extra arguments disallowed, each --dict takes exactly one file name, so the words that
    // follow it fall to the positional terms and are not read as more dictionaries.
    cmd->add_option("--dict", options->dictionaries,
                    "dictionary file name, e.g. \"pizza (97).json\"; repeat for several")
        ->required()
        ->allow_extra_args(false);
    cmd->add_option("terms", options->terms, "labels to look up, ignoring case")->required();
    cmd->callback([options] { run_lines(*options); });
}

} // namespace varnelo::cli
