/*
 * Builds the varnelo-cli application, registers its subcommands, runs the one named on the command
 * line, and turns its outcome into the exit status.
 */
#include "cli/Commands.hpp"

#include <exception>

int main(int argc, char** argv) {
    CLI::App app{"varnelo-cli: run Varnelo's operations on files in a working directory "
                 "(Dictionaries, Knowledge_Bases, Results) and print JSON"};
    // Exactly one subcommand must be given, so a bare invocation is a parse error.
    app.require_subcommand(1);
    varnelo::cli::add_select_command(app);
    varnelo::cli::add_convert_command(app);
    varnelo::cli::add_tag_command(app);
    varnelo::cli::add_wordnet_command(app);
    varnelo::cli::add_analyze_command(app);
    varnelo::cli::add_sparql_command(app);
    varnelo::cli::add_lines_command(app);
    varnelo::cli::add_annotate_command(app);
    varnelo::cli::add_explore_command(app);
    varnelo::cli::add_define_command(app);
    varnelo::cli::add_import_command(app);
    varnelo::cli::add_cluster_command(app);
    varnelo::cli::add_relations_command(app);
    varnelo::cli::add_map_command(app);
    // Parsing also runs the chosen subcommand's callback. CLI11's parse errors, help requests
    // included, go to app.exit for its message and code; any other exception becomes one
    // "varnelo-cli:" line on stderr and status 1.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const std::exception& e) {
        std::cerr << "varnelo-cli: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
