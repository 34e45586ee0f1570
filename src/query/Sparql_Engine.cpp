/*
 * Holds RDF data as a Store reached through a pointer, alongside the prefixes pre-declared for
 * queries, and runs SPARQL text over it. Terms are interned into the store's dictionary as Ids,
 * and triples go into the default graph or a named graph keyed by the graph IRI's Id.
 * execute_query and execute_update parse the text with the dataset's prefixes, add the local-file
 * loader when the caller gave none, and hand off to eval::run_query or eval::run_update. An update
 * runs on a full copy of the store, which replaces the original only if the run returns.
 */
#include "query/Sparql_Engine.hpp"

#include "query/Sparql_Eval.hpp"

#include <charconv>

namespace varnelo::sparql {

// Every constructor allocates the Store, so store() can dereference without a check; only a
// moved-from Dataset lacks one.
Dataset::Dataset() : store_(std::make_unique<Store>()) {}

namespace {

// Interns each triple's terms and adds them to `graph` in one sort.
void add_all(Store& store, Graph& graph, const std::vector<Triple>& triples) {
    std::vector<Graph::Key> keys;
    keys.reserve(triples.size());
    for (const auto& t : triples) {
        keys.push_back({store.dict.intern(t.subject), store.dict.intern(t.predicate),
                        store.dict.intern(t.object)});
    }
    graph.insert_all(std::move(keys));
}

} // namespace

// Delegates to Dataset() first, so the store exists before add_all writes into it.
Dataset::Dataset(const rdf::ParsedGraph& graph) : Dataset() {
    add_all(*store_, store_->default_graph, graph.triples);
    prefixes_ = graph.namespaces;
}

Dataset Dataset::read(const std::filesystem::path& path, rdf::Syntax syntax) {
    Dataset data;
    Store& store = *data.store_;
    std::vector<Graph::Key> keys;
    // The callback interns each triple while it is parsed, collecting only Id keys; they are
    // inserted in one batch after parsing ends.
    data.prefixes_ = rdf::read_rdf_file(
        path, syntax, [&](const rdf::TermView& s, const rdf::TermView& p, const rdf::TermView& o) {
            keys.push_back({store.dict.intern(s), store.dict.intern(p), store.dict.intern(o)});
        });
    store.default_graph.insert_all(std::move(keys));
    return data;
}

// Copies the whole Store, dictionary and graphs alike, so the two datasets share nothing.
Dataset::Dataset(const Dataset& other)
    : store_(std::make_unique<Store>(*other.store_)), prefixes_(other.prefixes_) {}

Dataset& Dataset::operator=(const Dataset& other) {
    // The guard only skips a needless deep copy; the new Store is built before the old one is
    // released.
    if (this != &other) {
        store_ = std::make_unique<Store>(*other.store_);
        prefixes_ = other.prefixes_;
    }
    return *this;
}

Dataset::Dataset(Dataset&&) noexcept = default;
Dataset& Dataset::operator=(Dataset&&) noexcept = default;
Dataset::~Dataset() = default;

void Dataset::add(const Triple& t, const std::string& graph) {
    Store& s = *store_;
    // The named graph is created on first use because the lookup inserts it, and its IRI is
    // interned even before any triple is added.
    Graph& g = graph.empty() ? s.default_graph : s.named[s.dict.intern(Term::iri(graph))];
    g.insert(s.dict.intern(t.subject), s.dict.intern(t.predicate), s.dict.intern(t.object));
}

void Dataset::add_graph(const std::string& graph, const rdf::ParsedGraph& content) {
    // Adds to any triples the named graph already holds rather than replacing them.
    add_all(*store_, store_->named[store_->dict.intern(Term::iri(graph))], content.triples);
}

namespace {

// Looks the IRI up with find, not intern, so a read-only query never grows the dictionary; an Id
// of 0 means the IRI was never interned.
const Graph* find_graph(const Store& s, const std::string& graph) {
    if (graph.empty()) {
        return &s.default_graph;
    }
    Id id = s.dict.find(Term::iri(graph));
    return id ? s.graph(id) : nullptr;
}

} // namespace

std::vector<Triple> Dataset::triples(const std::string& graph) const {
    std::vector<Triple> out;
    if (const Graph* g = find_graph(*store_, graph)) {
        // Zeros match any term, and returning true keeps the scan going to the last triple.
        g->match(0, 0, 0, [&](Id s, Id p, Id o) {
            const auto& d = store_->dict;
            out.push_back({d.term(s), d.term(p), d.term(o)});
            return true;
        });
    }
    return out;
}

std::vector<std::string> Dataset::graph_names() const {
    std::vector<std::string> out;
    for (const auto& [id, g] : store_->named) {
        // Yields each graph's IRI text, in the iteration order of the named-graph map.
        out.push_back(store_->dict.term(id).value);
    }
    return out;
}

// An unknown graph name and an empty graph both give 0.
std::size_t Dataset::size(const std::string& graph) const {
    const Graph* g = find_graph(*store_, graph);
    return g ? g->size() : 0;
}

rdf::ParsedGraph Dataset::to_parsed_graph() const {
    // Only the default graph is exported; named graphs are left out.
    return {triples(), prefixes_};
}

std::string form_name(Form form) {
    switch (form) {
    case Form::Select:
        return "select";
    case Form::Ask:
        return "ask";
    case Form::Construct:
        return "construct";
    case Form::Describe:
        return "describe";
    case Form::Update:
        return "update";
    }
    // Reached only for a value outside the enumerators.
    return "select";
}

SyntaxError::SyntaxError(const std::string& message, int l, int c)
    : std::runtime_error("SPARQL syntax error at line " + std::to_string(l) + ", column " +
                         std::to_string(c) + ": " + message),
      line(l), column(c) {}

// Parses the whole text with no base IRI, so any syntax error is thrown here rather than later at
// execution.
Form parse_form(std::string_view text, const std::vector<rdf::Namespace>& prefixes) {
    auto parsed = ast::parse(text, prefixes, {});
    return parsed.is_update ? Form::Update : parsed.query->form;
}

namespace {

Options with_loader(const Options& options) {
    Options o = options;
    // A loader the caller supplied is kept; only an empty one is replaced.
    if (!o.load_graph) {
        o.load_graph = load_local_graph;
    }
    return o;
}

} // namespace

QueryResult execute_query(const Dataset& data, std::string_view text, const Options& options) {
    auto parsed = ast::parse(text, data.prefixes(), options.base_iri);
    if (parsed.is_update) {
        // The position is fixed at 1,1 because the error concerns the text's kind, not a place in
        // it.
        throw SyntaxError("an update was given where a query was expected", 1, 1);
    }
    Options o = with_loader(options);
    eval::Context ctx(data.store(), parsed.vars, o);
    // Takes the base the parser settled on, not the one passed in options.
    ctx.base_iri = parsed.base;
    return eval::run_query(*parsed.query, ctx);
}

void execute_update(Dataset& data, std::string_view text, const Options& options) {
    auto parsed = ast::parse(text, data.prefixes(), options.base_iri);
    if (!parsed.is_update) {
        throw SyntaxError("a query was given where an update was expected", 1, 1);
    }
    Options o = with_loader(options);
    // Work on a copy so a failing operation leaves the dataset exactly as it was.
    Store copy = data.store();
    eval::run_update(copy, parsed, o);
    // Reached only when run_update returns normally; every update costs one full copy of the
    // store.
    data.store() = std::move(copy);
}

std::string cell_text(const std::optional<Term>& term) {
    return term ? term->value : std::string();
}

rdf::ParsedGraph load_local_graph(const std::string& iri) {
    std::string path = iri;
    if (iri.rfind("file://", 0) == 0) {
        path = iri.substr(7);
    } else if (iri.rfind("file:", 0) == 0) {
        path = iri.substr(5);
    } else if (iri.find("://") != std::string::npos) {
        throw std::runtime_error("only local files can be loaded, not <" + iri + ">");
    }
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            decoded += path[i];
            continue;
        }
        // Near the end of the path this holds fewer than three characters, and the size check
        // below rejects it.
        const std::string escape = path.substr(i, 3);
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(escape.data() + 1, escape.data() + escape.size(), value, 16);
        // Requires exactly two hex digits: "%41" gives 65 and decodes to 'A', while "%4g" stops
        // after "4" and is rejected.
        if (escape.size() != 3 || error != std::errc() || end != escape.data() + 3) {
            throw std::runtime_error("cannot load <" + iri + ">: \"" + escape +
                                     "\" is not a %-escape of two hexadecimal digits");
        }
        // A NUL would end the path early and open another file than the one named.
        if (value == 0) {
            throw std::runtime_error("cannot load <" + iri + ">: a file name holds no %00");
        }
        decoded += static_cast<char>(value);
        // Skips the two digits already consumed.
        i += 2;
    }
    std::filesystem::path p(decoded);
    // A device or a pipe would be read without end.
    std::error_code ignored;
    // The error_code overload reports a failed status as false instead of throwing, and exists
    // tells the two messages apart.
    if (!std::filesystem::is_regular_file(p, ignored)) {
        throw std::runtime_error(
            "cannot load <" + iri + ">: " + decoded +
            (std::filesystem::exists(p, ignored) ? " is not a regular file" : " does not exist"));
    }
    auto ext = p.extension().string();
    // Extensions .ttl, .n3 and .nt are read as Turtle; any other extension, or none, as RDF/XML.
    rdf::Syntax syntax =
        (ext == ".ttl" || ext == ".n3" || ext == ".nt") ? rdf::Syntax::Turtle : rdf::Syntax::RdfXml;
    return rdf::parse_rdf_file(p, syntax);
}

} // namespace varnelo::sparql
