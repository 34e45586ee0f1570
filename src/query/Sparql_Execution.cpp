/*
 * Connects the query window to the SPARQL engine. It decides whether a text is a query or an
 * update, falling back to keyword search when the text fails to parse, and runs queries and
 * updates on a local dataset. It also sends queries to a remote endpoint and writes a dataset back
 * to its file as RDF/XML. Each runner turns the engine's answer into a DisplayValue whose shape
 * picks the view: Truth for ASK, Rows for local results, Bindings for remote ones, Empty when
 * nothing came back. execute_wrapper asks query_form for the form before anything is sent.
 */
#include "query/Sparql_Execution.hpp"

#include "platform/Files.hpp"
#include "platform/Text.hpp"
#include "query/Rdf_IO.hpp"
#include "query/Sparql_Ast.hpp"
#include "query/Sparql_Protocol.hpp"

namespace varnelo::query {

namespace {

// Matches substrings, not whole words, so "select ?address" contains both "select" and "add". It
// only runs after a parse has already failed.
bool contains_any(const std::string& lowered, std::initializer_list<const char*> words) {
    for (const char* w : words) {
        if (lowered.find(w) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// text_kind checks these before update_words: a failed text that mentions any form word rethrows
// its syntax error, even if it also names an update operation.
const std::initializer_list<const char*> form_words = {"ask", "select", "describe", "construct"};
const std::initializer_list<const char*> update_words = {
    "delete", "insert", "load", "clear", "copy", "drop", "add", "create", "move"};

} // namespace

TextKind text_kind(std::string_view text, const std::vector<rdf::Namespace>& prefixes) {
    try {
        const auto parsed = sparql::ast::parse(text, prefixes, {});
        if (!parsed.is_update) {
            return TextKind::Query;
        }
        // Blank text, or a prologue alone, parses as an update that does nothing; run, it
        // would report success and a save would rewrite the file for no change.
        return parsed.updates.empty() ? TextKind::WrongFormat : TextKind::Update;
    } catch (const sparql::SyntaxError&) {
        std::string lowered = to_lower(text);
        // Example: a malformed "INSERT DATA { <a> <b> }" contains "insert" and no form word, so it
        // is classed as an Update and its syntax error shows up when it runs as an update.
        if (!contains_any(lowered, form_words)) {
            return contains_any(lowered, update_words) ? TextKind::Update : TextKind::WrongFormat;
        }
        // The bare rethrow keeps the original SyntaxError type and message for the caller.
        throw;
    }
}

std::optional<sparql::Form> query_form(std::string_view text,
                                       const std::vector<rdf::Namespace>& prefixes) {
    try {
        return sparql::parse_form(text, prefixes);
    } catch (const sparql::SyntaxError&) {
        std::string lowered = to_lower(text);
        static const std::pair<const char*, sparql::Form> words[] = {
            {"ask", sparql::Form::Ask},
            {"select", sparql::Form::Select},
            {"describe", sparql::Form::Describe},
            {"construct", sparql::Form::Construct}};
        // The earliest occurrence wins. In "select ... ask", "select" is at index 0, so the result
        // is Select. If no word is found, form stays empty.
        std::optional<sparql::Form> form;
        std::size_t earliest = std::string::npos;
        for (const auto& [word, f] : words) {
            auto at = lowered.find(word);
            if (at != std::string::npos && (earliest == std::string::npos || at < earliest)) {
                earliest = at;
                form = f;
            }
        }
        return form;
    }
}

sparql::Dataset load_graph(const std::filesystem::path& file) {
    // Always read as RDF/XML, whatever the file's extension.
    return sparql::Dataset::read(file, rdf::Syntax::RdfXml);
}

DisplayValue execute_graph(const sparql::Dataset& graph, std::string_view text,
                           int time_limit_seconds) {
    sparql::Options options;
    options.time_limit_seconds = time_limit_seconds;
    sparql::QueryResult r = sparql::execute_query(graph, text, options);
    DisplayValue v;
    // ASK returns early, with columns and rows left empty.
    if (r.form == sparql::Form::Ask) {
        v.shape = DisplayValue::Shape::Truth;
        v.truth = r.boolean;
        return v;
    }
    v.columns = r.columns;
    if (r.form == sparql::Form::Construct || r.form == sparql::Form::Describe) {
        // The column names are replaced by s, p, o. The rows for these forms come from r.triples
        // below and are appended after any r.rows.
        v.columns = {"s", "p", "o"};
    }
    for (const auto& row : r.rows) {
        std::vector<std::string> cells;
        for (const auto& cell : row) {
            cells.push_back(sparql::cell_text(cell));
        }
        v.rows.push_back(std::move(cells));
    }
    for (const auto& t : r.triples) {
        v.rows.push_back({t.subject.value, t.predicate.value, t.object.value});
    }
    // Empty is picked only when no rows or triples came back. A SELECT with no matches still keeps
    // its column names.
    v.shape = v.rows.empty() ? DisplayValue::Shape::Empty : DisplayValue::Shape::Rows;
    return v;
}

UpdateOutcome update_graph(sparql::Dataset& graph, std::string_view text, int time_limit_seconds) {
    try {
        sparql::Options options;
        options.time_limit_seconds = time_limit_seconds;
        sparql::execute_update(graph, text, options);
        // Success: updated is true and the error text is empty.
        return {true, {}};
    } catch (const std::runtime_error& e) {
        return {false, e.what()};
    }
}

DisplayValue execute_wrapper(const std::string& endpoint, std::string_view text,
                             int timeout_seconds, std::size_t max_answer_bytes) {
    // No prefixes are passed, so a text that uses an undeclared file prefix fails to parse and is
    // classed by its form words alone.
    auto form = query_form(text);
    if (!form) {
        throw WrongQueryFormat();
    }
    sparql::RemoteResult answer =
        sparql::query_endpoint(endpoint, text, timeout_seconds, max_answer_bytes);
    DisplayValue v;
    if (*form == sparql::Form::Ask) {
        // The endpoint's boolean is optional. If it is missing, a ProtocolError is thrown rather
        // than showing false.
        if (!answer.boolean) {
            throw sparql::ProtocolError(endpoint +
                                        ": the answer to an ASK query has no \"boolean\"");
        }
        v.shape = DisplayValue::Shape::Truth;
        v.truth = *answer.boolean;
        return v;
    }
    // Every form other than ASK keeps the endpoint's binding maps as they are, rather than turning
    // them into rows.
    v.columns = answer.variables;
    v.bindings = std::move(answer.bindings);
    v.shape = v.bindings.empty() ? DisplayValue::Shape::Empty : DisplayValue::Shape::Bindings;
    return v;
}

void Saving_Updates(const std::filesystem::path& file, const sparql::Dataset& graph) {
    // The file holds one graph; triples put into a named graph would be reported as done and
    // then dropped.
    for (const auto& name : graph.graph_names()) {
        // Named graphs that exist but are empty pass. The check comes before serializing, so a
        // refusal writes nothing.
        if (graph.size(name) > 0) {
            throw std::runtime_error(file.string() +
                                     ": the update put triples into the named "
                                     "graph <" +
                                     name +
                                     ">, which an RDF/XML file cannot hold; nothing was "
                                     "written");
        }
    }
    std::string xml;
    try {
        xml = rdf::write_rdfxml(graph.to_parsed_graph());
    } catch (const std::runtime_error& e) {
        // The file name is put in front of the serializer's message. Nothing has been written at
        // this point.
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    // Serializing has finished before this call, so a failure in the steps above leaves the file
    // as it was.
    write_file_atomically(file, xml);
}

} // namespace varnelo::query
