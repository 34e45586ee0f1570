#pragma once

// What the query window runs: local queries and updates on one file's graph, saving an updated
// graph, and the decision whether a text is a query (of which form) or an update. The windows
// that show the results call these.

#include "platform/Ordered_Map.hpp"
#include "query/Sparql_Engine.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::query {

// The four shapes a result window shows.
struct DisplayValue {
    enum class Shape { Truth, Rows, Bindings, Empty };
    Shape shape = Shape::Empty;
    bool truth = false;
    // The variable names of a SELECT, or "s", "p", "o" for the triples of CONSTRUCT/DESCRIBE.
    std::vector<std::string> columns;
    // Rows: one cell text per projected variable (SELECT) or subject, predicate, object
    // (CONSTRUCT, DESCRIBE); an unbound variable shows as an empty cell.
    std::vector<std::vector<std::string>> rows;
    // Bindings (remote SELECT): variable name to value text, in the endpoint's variable order.
    std::vector<ordered_map<std::string, std::string>> bindings;
};

enum class TextKind { Query, Update, WrongFormat };

// A text with none of the four query-form words: the window says "Wrong Query Format!".
struct WrongQueryFormat : std::runtime_error {
    WrongQueryFormat() : std::runtime_error("Wrong Query Format!") {}
};

// Decides from the parsed text (with the file's prefixes pre-declared) whether it is a query or
// an update, so a variable ?address or a prefix IRI with "created" in it does not make a query
// an update. A text that does not parse is an update when it names an update operation and
// none of the four query forms (it then fails as an update), WrongFormat when it names neither
// or holds no operation at all; otherwise its syntax error is thrown.
TextKind text_kind(std::string_view text, const std::vector<rdf::Namespace>& prefixes = {});

// The form of a query text: from the parse when it parses, else the query-form word that occurs
// first in the lower-cased text; none when no form word occurs ("Wrong Query Format!").
std::optional<sparql::Form> query_form(std::string_view text,
                                       const std::vector<rdf::Namespace>& prefixes = {});

// One file of Knowledge_Bases parsed as RDF/XML into a graph of its own, its prefixes bound.
sparql::Dataset load_graph(const std::filesystem::path& file);

// Runs a query on a local graph; a rejected text throws (sparql::SyntaxError or
// std::runtime_error) and no result is shown.
// Past `time_limit_seconds` (0: none) the query stops with sparql::QueryTimeout.
DisplayValue execute_graph(const sparql::Dataset& graph, std::string_view text,
                           int time_limit_seconds = 0);

struct UpdateOutcome {
    bool updated = false; // false: "Failed to update Graph!"
    std::string error;    // why it failed, for the diagnostic output
};

// Applies an update to the in-memory graph; on failure the graph is left as it was.
UpdateOutcome update_graph(sparql::Dataset& graph, std::string_view text,
                           int time_limit_seconds = 0);

// Runs a query at a remote endpoint, the text sent unchanged: ASK gives the answer's truth
// value, any other form the binding maps. Throws WrongQueryFormat before sending a text with no
// form word, and sparql::ProtocolError when the endpoint fails.
DisplayValue execute_wrapper(const std::string& endpoint, std::string_view text,
                             int timeout_seconds,
                             std::size_t max_answer_bytes = std::size_t{256} << 20);

// Writes the graph as RDF/XML over the file, atomically: a graph that RDF/XML cannot hold is
// refused (the error names the predicate) and the file keeps its bytes. So is a dataset with
// triples in a named graph, which the file could not hold.
void Saving_Updates(const std::filesystem::path& file, const sparql::Dataset& graph);

} // namespace varnelo::query
