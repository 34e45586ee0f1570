/*
 * Registers the "define" subcommand. run_define applies any --base overrides to a fresh Settings,
 * asks the chosen definition sources in their fixed query order, adds the term's WordNet synonyms
 * and prints it all as one JSON object. A failing source is reported in place under its key and
 * does not stop the run; the command fails only when every queried source failed, and only after
 * printing.
 */
#include "cli/Commands.hpp"
#include "definitions/Definition_Extraction.hpp"

#include <algorithm>
#include <memory>

namespace varnelo::cli {

namespace {

struct DefineOptions {
    std::vector<std::string> sources;
    std::vector<std::string> bases;
    std::string term;
};

// Maps a source key such as "wikipedia" to its DefinitionSource, or throws with the list of
// accepted keys when source_of_key knows no such name.
DefinitionSource named_source(const std::string& name) {
    if (const auto source = source_of_key(name)) {
        return *source;
    }
    throw std::runtime_error("unknown source \"" + name +
                             "\"; the sources are wikipedia, merriam_webster, mesh, "
                             "free_dictionary, cambridge, wiktionary and wordnet");
}

void run_define(const DefineOptions& options) {
    Settings settings;
    for (const auto& base : options.bases) {
        // Splits at the first '=', so "NAME=A=B" gives the name NAME and the address "A=B"; the
        // name is checked as a source before the address is stored.
        const auto equals = base.find('=');
        if (equals == std::string::npos) {
            throw std::runtime_error("--base \"" + base + "\" is not NAME=URL");
        }
        service_address(settings.services, named_source(base.substr(0, equals))) =
            base.substr(equals + 1);
    }
    std::vector<DefinitionSource> asked;
    for (const auto& name : options.sources) {
        asked.push_back(named_source(name));
    }

    ordered_json result = ordered_json::object();
    std::size_t failed = 0;
    std::size_t queried = 0;
    // Sources are visited in definition_sources_in_query_order, not in command-line order, and a
    // source named twice by --source is still asked once; with no --source every source is asked.
    for (const auto source : definition_sources_in_query_order) {
        if (!asked.empty() && std::find(asked.begin(), asked.end(), source) == asked.end()) {
            continue;
        }
        ++queried;
        const std::string key(source_key(source));
        try {
            result[key] = offered_definitions(source, options.term, settings);
        } catch (const std::exception& e) {
            result[key] = {{"error", e.what()}};
            ++failed;
        }
    }
    std::vector<std::string> synonyms;
    // Duplicate synonyms are dropped, and each kept one stays at the position of its first
    // occurrence.
    for (auto& name : get_synonyms(options.term)) {
        if (std::find(synonyms.begin(), synonyms.end(), name) == synonyms.end()) {
            synonyms.push_back(std::move(name));
        }
    }
    result["synonyms"] = synonyms;
    print_json(result);
    // The result is printed before this throw, so the per-source error messages still reach stdout
    // while main reports the failure on stderr.
    if (failed == queried) {
        throw std::runtime_error("every definition source failed for \"" + options.term + "\"");
    }
}

} // namespace

void add_define_command(CLI::App& app) {
    auto options = std::make_shared<DefineOptions>();
    auto* cmd = app.add_subcommand(
        "define", "Fetch the definitions of a term from the web sources, as the definition "
                  "chooser offers them, and its WordNet synonyms: {\"<source>\": [texts...] or "
                  "{\"error\": \"...\"}, ..., \"synonyms\": [...]}");
    cmd->add_option("--source", options->sources,
                    "a source to ask (repeatable): wikipedia, merriam_webster, mesh, "
                    "free_dictionary, cambridge, wiktionary, wordnet; all seven without it");
    cmd->add_option("--base", options->bases,
                    "NAME=URL: the base address of a source for this run (repeatable)");
    cmd->add_option("TERM", options->term, "the term to define")->required();
    cmd->callback([options] { run_define(*options); });
}

} // namespace varnelo::cli
