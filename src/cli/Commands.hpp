#pragma once

#include "platform/Json_Layout.hpp"

#include <CLI/CLI.hpp>
#include <iostream>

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
void add_relations_command(CLI::App& app);
void add_map_command(CLI::App& app);

inline void print_json(const ordered_json& value) {
    std::cout << value.dump(2) << '\n';
}

} // namespace varnelo::cli
