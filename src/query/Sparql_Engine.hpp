#pragma once

// SPARQL 1.1 Query and Update over an in-memory dataset.
//
//   auto data = sparql::Dataset::read(path, rdf::Syntax::RdfXml); // default graph + prefixes
//   sparql::Form form = sparql::parse_form(text, data.prefixes());   // throws SyntaxError
//   if (form == sparql::Form::Update) {
//       sparql::execute_update(data, text);       // throws on a rejected or failing update
//       rdf::write_rdfxml(data.to_parsed_graph());
//   } else {
//       sparql::QueryResult r = sparql::execute_query(data, text);
//       // r.columns/r.rows for SELECT, r.boolean for ASK, r.triples for CONSTRUCT/DESCRIBE
//   }
//
// The dataset's prefixes are pre-declared for every text run on it; a PREFIX in the text wins.
// What the query window runs on top of this (text kind, result shapes, saving, remote queries)
// is in query/Sparql_Execution.hpp.

#include "query/Rdf_IO.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::sparql {

using rdf::Term;
using rdf::Triple;

struct Store;

// A default graph and any number of named graphs, with the prefixes pre-declared for queries.
// Copying a Dataset copies its triples, so an update on a copy leaves the original as it was.
class Dataset {
public:
    Dataset();
    explicit Dataset(const rdf::ParsedGraph& graph);
    // Reads a file straight into the store (its triples and prefixes), never holding the graph
    // as strings: the way to load a large file. Throws rdf::ParseError.
    static Dataset read(const std::filesystem::path& path, rdf::Syntax syntax);
    Dataset(const Dataset& other);
    Dataset& operator=(const Dataset& other);
    Dataset(Dataset&&) noexcept;
    Dataset& operator=(Dataset&&) noexcept;
    ~Dataset();

    // An empty `graph` means the default graph.
    void add(const Triple& triple, const std::string& graph = {});
    void add_graph(const std::string& graph, const rdf::ParsedGraph& content);
    std::vector<Triple> triples(const std::string& graph = {}) const;
    std::vector<std::string> graph_names() const;
    std::size_t size(const std::string& graph = {}) const;

    const std::vector<rdf::Namespace>& prefixes() const { return prefixes_; }
    void set_prefixes(std::vector<rdf::Namespace> prefixes) { prefixes_ = std::move(prefixes); }

    // The default graph with the prefixes, ready for rdf::write_rdfxml.
    rdf::ParsedGraph to_parsed_graph() const;

    Store& store() { return *store_; }
    const Store& store() const { return *store_; }

private:
    std::unique_ptr<Store> store_;
    std::vector<rdf::Namespace> prefixes_;
};

enum class Form { Select, Ask, Construct, Describe, Update };

// "select", "ask", "construct", "describe" or "update".
std::string form_name(Form form);

// A text that is neither a query nor an update; line and column are 1-based.
struct SyntaxError : std::runtime_error {
    SyntaxError(const std::string& message, int line, int column);
    int line;
    int column;
};

struct Options {
    // Base IRI for relative IRIs in the text.
    std::string base_iri;
    // Reads the graph named by FROM, FROM NAMED or LOAD. The default reads local files only
    // (a path or a file: IRI, RDF/XML or Turtle by extension) and refuses network IRIs.
    std::function<rdf::ParsedGraph(const std::string& iri)> load_graph;
    // Evaluation stops with QueryTimeout once it has run this long; 0 means no limit.
    int time_limit_seconds = 0;
};

// A query or update that ran past Options::time_limit_seconds; nothing of it is kept.
struct QueryTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A query or update that would build a value larger than any it may hold; nothing of it is kept.
struct QueryTooLarge : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the text (with `prefixes` pre-declared) and tells which form it has. Throws SyntaxError.
Form parse_form(std::string_view text, const std::vector<rdf::Namespace>& prefixes = {});

struct QueryResult {
    Form form = Form::Select;
    std::vector<std::string> columns;                   // SELECT: projected variables, in order
    std::vector<std::vector<std::optional<Term>>> rows; // SELECT: one cell per column
    bool boolean = false;                               // ASK
    std::vector<Triple> triples;                        // CONSTRUCT, DESCRIBE
};

// Runs a query form (an update text throws SyntaxError). Throws SyntaxError or
// std::runtime_error (a FROM graph that cannot be read).
QueryResult execute_query(const Dataset& data, std::string_view text, const Options& options = {});

// Runs an update; on any failure the dataset is left as it was and the error is thrown.
void execute_update(Dataset& data, std::string_view text, const Options& options = {});

// The plain text of a term: full IRI, a literal's lexical form, a blank node's label; empty for
// an unbound cell.
std::string cell_text(const std::optional<Term>& term);

// Reads a local graph for LOAD/FROM: a path or file: IRI; anything else is refused.
rdf::ParsedGraph load_local_graph(const std::string& iri);

} // namespace varnelo::sparql
