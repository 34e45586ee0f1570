#pragma once

#include "platform/Json_Layout.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

namespace varnelo::cli {

// Each command registers its subcommand and the callback that runs it. A callback prints its
// JSON result to stdout and throws on failure; main() turns the failure into one line on
// stderr and a non-zero exit.
void add_select_command(CLI::App& app);
void add_convert_command(CLI::App& app);
void add_tag_command(CLI::App& app);
void add_wordnet_command(CLI::App& app);
void add_analyze_command(CLI::App& app);
void add_sparql_command(CLI::App& app);
void add_lines_command(CLI::App& app);
void add_annotate_command(CLI::App& app);
void add_explore_command(CLI::App& app);

// A UTF-8 text file as the main window's text box reports it: always ending in one line break.
std::string read_text(const std::string& path);
void add_define_command(CLI::App& app);
void add_import_command(CLI::App& app);
void add_cluster_command(CLI::App& app);
void add_relations_command(CLI::App& app);
void add_map_command(CLI::App& app);

inline void print_json(const ordered_json& value) {
    std::cout << value.dump(2) << '\n';
}

} // namespace varnelo::cli
