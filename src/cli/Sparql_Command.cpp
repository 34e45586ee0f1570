/*
 * Registers the "sparql" subcommand, which runs the SPARQL text of a file either at one remote
 * endpoint or on each named file of Knowledge_Bases, printing one JSON object per target. run
 * picks the target. run_on_file loads a graph, decides whether the text is an update or a query,
 * and then either updates the graph (saving it if asked) or executes the query. The callback
 * renames the known query failures after the query file; other errors reach main unchanged.
 */
#include "cli/Commands.hpp"
#include "platform/Files.hpp"
#include "platform/Settings.hpp"
#include "query/Sparql_Execution.hpp"

#include <memory>

namespace varnelo::cli {

namespace {

struct SparqlOptions {
    std::string endpoint;
    std::vector<std::string> files;
    bool save = false;
    std::string query_file;
};

// Builds the printed object. Rows already given as text come first, then one array per binding
// with its cells in v.columns order, and a column the binding leaves unbound prints as "". For
// columns [s, o] and a binding holding only s, the row is [value of s, ""].
ordered_json to_json(const std::string& label, const std::string& form,
                     const query::DisplayValue& v) {
    ordered_json rows = ordered_json::array();
    for (const auto& r : v.rows) {
        rows.push_back(r);
    }
    for (const auto& b : v.bindings) {
        ordered_json row = ordered_json::array();
        for (const auto& column : v.columns) {
            auto it = b.find(column);
            row.push_back(it == b.end() ? std::string() : it->second);
        }
        rows.push_back(std::move(row));
    }
    return {{"label", label},
            {"form", form},
            {"columns", v.columns},
            {"rows", rows},
            {"boolean", v.truth}};
}

void run_on_file(const std::string& name, const std::string& text, bool save) {
    const std::filesystem::path path = knowledge_bases_folder / name;
    const std::string label = path.string();
    sparql::Dataset graph = query::load_graph(path);
    switch (query::text_kind(text, graph.prefixes())) {
    case query::TextKind::WrongFormat:
        throw query::WrongQueryFormat();
    case query::TextKind::Update: {
        // A failed update throws before anything is saved, so --save writes a file back only after
        // a successful update.
        auto outcome = query::update_graph(graph, text, Settings{}.sparql_timeout_seconds);
        if (!outcome.updated) {
            throw std::runtime_error("Failed to update Graph! " + label + ": " + outcome.error);
        }
        if (save) {
            query::Saving_Updates(path, graph);
        }
        // An update prints the same object shape as a query, with only boolean set to true.
        query::DisplayValue updated;
        updated.truth = true;
        print_json(to_json(label, "update", updated));
        return;
    }
    case query::TextKind::Query:
        break;
    }
    auto form = query::query_form(text, graph.prefixes());
    print_json(to_json(label, sparql::form_name(*form),
                       query::execute_graph(graph, text, Settings{}.sparql_timeout_seconds)));
}

void run(const SparqlOptions& options, const std::string& text) {
    // A non-empty --endpoint takes precedence and no file is touched; the two options also exclude
    // each other at parse time.
    if (!options.endpoint.empty()) {
        const auto value =
            query::execute_wrapper(options.endpoint, text, Settings{}.sparql_timeout_seconds,
                                   Settings{}.sparql_max_answer_bytes());
        print_json(to_json(options.endpoint, sparql::form_name(*query::query_form(text)), value));
        return;
    }
    if (options.files.empty()) {
        throw std::runtime_error("sparql: give --kb FILE... or --endpoint URL");
    }
    // Each file is loaded, run and printed in turn, so a failure on one file stops the run after
    // the objects of the earlier files were already printed.
    for (const auto& name : options.files) {
        run_on_file(name, text, options.save);
    }
}

} // namespace

void add_sparql_command(CLI::App& app) {
    auto options = std::make_shared<SparqlOptions>();
    auto* cmd = app.add_subcommand(
        "sparql", "Run a SPARQL query or update on files of Knowledge_Bases/ (or a query at a "
                  "remote endpoint) and print one JSON object per file {\"label\", \"form\", "
                  "\"columns\", \"rows\", \"boolean\"}");
    auto* endpoint =
        cmd->add_option("--endpoint", options->endpoint, "URL of a remote SPARQL endpoint");
    auto* kb = cmd->add_option("--kb", options->files, "RDF/XML file names in Knowledge_Bases/");
    endpoint->excludes(kb);
    kb->excludes(endpoint);
    cmd->add_flag("--save", options->save, "after an update, write each file back as RDF/XML");
    cmd->add_option("query", options->query_file, "file holding the SPARQL text")->required();
    cmd->callback([options] {
        const std::string text = read_file(options->query_file);
        // What went wrong with the query names its file.
        const auto named = [&](const std::string& what) {
            return std::runtime_error(options->query_file + ": " + what);
        };
        // Only these failure kinds are rewrapped with the query file's name; any other exception
        // passes through to main as it is.
        try {
            run(*options, text);
        } catch (const sparql::SyntaxError& e) {
            throw named(e.what());
        } catch (const query::WrongQueryFormat& e) {
            throw named(e.what());
        } catch (const sparql::QueryTimeout& e) {
            throw named(e.what());
        } catch (const sparql::QueryTooLarge& e) {
            throw named(e.what());
        } catch (const std::bad_alloc&) {
            throw named("there was not enough memory to run it");
        }
    });
}

} // namespace varnelo::cli
