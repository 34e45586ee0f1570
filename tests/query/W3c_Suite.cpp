/*
 * Runs one folder of the W3C SPARQL test suite against the local engine and reports one Outcome
 * per query evaluation, update evaluation or syntax test. run_category reads manifest.ttl into a
 * Manifest index, walks the rdf:List under mf:entries, and sends each test to check_query,
 * check_update or a parse-only syntax check. Expected results are read from SRX, SRJ, TSV or RDF
 * files into Expected. They are compared with the engine's output as bags, pairing blank nodes one
 * to one through a backtracking search that has a step budget. Any exception a test throws becomes
 * a failing outcome carrying its message.
 */
#include "W3c_Suite.hpp"

#include "platform/Files.hpp"
#include "query/Rdf_IO.hpp"
#include "query/Sparql_Engine.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

namespace varnelo::w3c {

namespace {

using rdf::Term;
using rdf::TermKind;
using rdf::Triple;

const std::string mf = "http://www.w3.org/2001/sw/DataAccess/tests/test-manifest#";
const std::string qt = "http://www.w3.org/2001/sw/DataAccess/tests/test-query#";
const std::string ut = "http://www.w3.org/2009/sparql/tests/test-update#";
const std::string rdf_ns = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const std::string rdfs = "http://www.w3.org/2000/01/rdf-schema#";
const std::string xsd = "http://www.w3.org/2001/XMLSchema#";

// An index of triples: subject key, then predicate IRI, then objects in file order.
struct Manifest {
    std::map<std::string, std::map<std::string, std::vector<Term>>> by_subject;

    // Returns an empty vector when either the subject or the predicate is absent.
    std::vector<Term> objects(const Term& s, const std::string& p) const {
        auto it = by_subject.find(key(s));
        if (it == by_subject.end()) {
            return {};
        }
        auto jt = it->second.find(p);
        return jt == it->second.end() ? std::vector<Term>{} : jt->second;
    }
    // Only the first object is returned when there are several.
    std::optional<Term> object(const Term& s, const std::string& p) const {
        auto all = objects(s, p);
        return all.empty() ? std::nullopt : std::optional<Term>(all[0]);
    }
    // Blank labels get a "_:" prefix, so a blank node labelled x and an IRI "x" never share a key.
    static std::string key(const Term& t) {
        return (t.kind == TermKind::Blank ? "_:" : "") + t.value;
    }
};

std::string path_of(const std::string& iri) {
    return iri.rfind("file://", 0) == 0 ? iri.substr(7) : iri;
}

// Only .rdf and .xml are read as RDF/XML; every other file, .nt included, goes to the Turtle
// reader.
rdf::Syntax syntax_of(const std::string& path) {
    return path.size() > 4 && (path.ends_with(".rdf") || path.ends_with(".xml"))
               ? rdf::Syntax::RdfXml
               : rdf::Syntax::Turtle;
}

// The file's IRI, not its path, is passed along as the base for the parse.
rdf::ParsedGraph load(const std::string& iri) {
    std::string p = path_of(iri);
    return rdf::parse_rdf_file(p, syntax_of(p), iri);
}

// ---- comparison with blank nodes matched one to one ----
std::optional<long double> number(const Term& t) {
    static const std::set<std::string> numeric = {xsd + "integer", xsd + "decimal", xsd + "double",
                                                  xsd + "float", xsd + "int"};
    if (t.kind != TermKind::Literal || !numeric.count(t.datatype)) {
        return std::nullopt;
    }
    try {
        if (t.value == "INF")
            return INFINITY;
        if (t.value == "-INF")
            return -INFINITY;
        return std::stold(t.value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// bnodes maps a's blank labels to b's. An existing pairing must agree; a new one is refused when
// b's label is already taken, which keeps the map one to one. A new pairing is recorded even if
// the caller later backtracks, so callers restore the map themselves.
bool same_term(const Term& a, const Term& b, std::map<std::string, std::string>& bnodes) {
    if (a.kind != b.kind) {
        return false;
    }
    if (a.kind == TermKind::Blank) {
        auto it = bnodes.find(a.value);
        if (it != bnodes.end()) {
            return it->second == b.value;
        }
        // A linear scan, because the map is keyed by a's labels, not b's.
        for (const auto& [k, v] : bnodes) {
            if (v == b.value) {
                return false;
            }
        }
        bnodes[a.value] = b.value;
        return true;
    }
    if (a.kind == TermKind::Literal) {
        auto lower = [](std::string s) {
            std::transform(s.begin(), s.end(), s.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            return s;
        };
        // Language tags compare without regard to case.
        if (a.datatype != b.datatype || lower(a.language) != lower(b.language)) {
            return false;
        }
        // Datatype and language must already match. Then equal lexical forms match, or two numbers
        // within a relative 1e-9: 1e12 and 1e12+100 differ by 100, which is under 1e-9×1e12 =
        // 1000, so they match. Equal infinities match through ==.
        if (a.value == b.value) {
            return true;
        }
        auto x = number(a), y = number(b);
        return x && y && (*x == *y || std::fabs(*x - *y) < 1e-9L * std::max(1.0L, std::fabs(*x)));
    }
    // IRIs must match exactly.
    return a.value == b.value;
}

using Row = std::map<std::string, Term>;

// Rows must bind the same variables, since unbound ones are simply absent; the bnodes map is
// shared, so blank pairings must hold across every row.
bool same_row(const Row& a, const Row& b, std::map<std::string, std::string>& bnodes) {
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end() || !same_term(v, it->second, bnodes)) {
            return false;
        }
    }
    return true;
}

// Tries each unused want[j] for got[i] and recurses for i+1. The map is saved before each try and
// restored after a failure, so a rejected candidate leaves no pairings behind. Every call takes
// one step from budget, and running out counts as no match, which bounds a search that could
// otherwise grow factorially.
template <class T, class Same>
bool match_all(const std::vector<T>& got, const std::vector<T>& want, std::size_t i,
               std::vector<bool>& used, std::map<std::string, std::string>& bnodes, Same same,
               int& budget) {
    if (i == got.size()) {
        return true;
    }
    if (--budget < 0) {
        return false;
    }
    for (std::size_t j = 0; j < want.size(); ++j) {
        if (used[j]) {
            continue;
        }
        auto saved = bnodes;
        if (same(got[i], want[j], bnodes)) {
            used[j] = true;
            if (match_all(got, want, i + 1, used, bnodes, same, budget)) {
                return true;
            }
            // Frees j so later candidates for got[i] may take it.
            used[j] = false;
        }
        bnodes = saved;
    }
    return false;
}

// The sizes must be equal, so a full assignment of got is a bijection onto want; the search gets
// 200000 steps.
template <class T, class Same>
bool same_bag(const std::vector<T>& got, const std::vector<T>& want, Same same) {
    if (got.size() != want.size()) {
        return false;
    }
    std::vector<bool> used(want.size(), false);
    std::map<std::string, std::string> bnodes;
    int budget = 200000;
    return match_all(got, want, 0, used, bnodes, same, budget);
}

// All three positions share one map, so a blank node used as both subject and object must pair the
// same way in both places.
bool same_triple(const Triple& a, const Triple& b, std::map<std::string, std::string>& bnodes) {
    return same_term(a.subject, b.subject, bnodes) && same_term(a.predicate, b.predicate, bnodes) &&
           same_term(a.object, b.object, bnodes);
}

// Drops repeated triples and keeps the first-seen order, so graphs are compared as sets; the cost
// is quadratic in their size.
std::vector<Triple> unique(std::vector<Triple> ts) {
    std::vector<Triple> out;
    for (auto& t : ts) {
        if (std::find(out.begin(), out.end(), t) == out.end()) {
            out.push_back(std::move(t));
        }
    }
    return out;
}

// ---- expected results ----
struct Expected {
    // is_boolean selects the boolean answer, is_graph selects triples, and when neither is set the
    // answer is in rows.
    bool is_boolean = false;
    bool boolean = false;
    bool is_graph = false;
    std::vector<Row> rows;
    std::vector<Triple> triples;
};

// xmlNodeGetContent returns an allocated copy that is freed here; a null result becomes an empty
// string.
std::string text_of(xmlNode* n) {
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

// With ns set, the namespaced lookup is used, as for xml:lang; an absent attribute gives an empty
// string.
std::string attr(xmlNode* n, const char* name, const char* ns = nullptr) {
    xmlChar* v = ns ? xmlGetNsProp(n, reinterpret_cast<const xmlChar*>(name),
                                   reinterpret_cast<const xmlChar*>(ns))
                    : xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// Compares the local name only, ignoring namespaces.
bool named(xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE &&
           std::string(reinterpret_cast<const char*>(n->name)) == name;
}

// XML_PARSE_NONET keeps libxml2 from fetching anything over the network. The root's children are
// scanned for a boolean element and for results/result/binding.
Expected read_srx(const std::string& path) {
    Expected e;
    std::string text = read_file(path);
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), path.c_str(), nullptr,
                                XML_PARSE_NONET);
    if (!doc) {
        throw std::runtime_error("cannot parse " + path);
    }
    for (xmlNode* top = xmlDocGetRootElement(doc)->children; top; top = top->next) {
        if (named(top, "boolean")) {
            e.is_boolean = true;
            e.boolean = text_of(top) == "true";
        }
        if (!named(top, "results")) {
            continue;
        }
        for (xmlNode* r = top->children; r; r = r->next) {
            if (!named(r, "result")) {
                continue;
            }
            Row row;
            for (xmlNode* b = r->children; b; b = b->next) {
                if (!named(b, "binding")) {
                    continue;
                }
                for (xmlNode* v = b->children; v; v = v->next) {
                    if (named(v, "uri")) {
                        row[attr(b, "name")] = Term::iri(text_of(v));
                    } else if (named(v, "bnode")) {
                        row[attr(b, "name")] = Term::blank(text_of(v));
                    } else if (named(v, "literal")) {
                        std::string dt = attr(v, "datatype");
                        // A literal typed xsd:string is stored without a datatype, so it matches a
                        // plain literal under same_term's exact datatype check.
                        if (dt == xsd + "string") {
                            dt.clear();
                        }
                        row[attr(b, "name")] =
                            Term::literal(text_of(v), dt,
                                          attr(v, "lang", "http://www.w3.org/XML/1998/namespace"));
                    }
                }
            }
            // Rows keep document order; unbound variables are simply missing from the row.
            e.rows.push_back(std::move(row));
        }
    }
    xmlFreeDoc(doc);
    return e;
}

// A boolean answer returns at once; otherwise each bindings object becomes one row keyed by
// variable name.
Expected read_srj(const std::string& path) {
    Expected e;
    auto j = nlohmann::json::parse(read_file(path));
    if (j.contains("boolean")) {
        e.is_boolean = true;
        e.boolean = j["boolean"].get<bool>();
        return e;
    }
    for (const auto& b : j["results"]["bindings"]) {
        Row row;
        for (const auto& [k, v] : b.items()) {
            std::string type = v["type"];
            std::string value = v["value"];
            if (type == "uri") {
                row[k] = Term::iri(value);
            } else if (type == "bnode") {
                row[k] = Term::blank(value);
            } else {
                // Any type other than uri or bnode is read as a literal; value() with a default
                // avoids throwing when datatype or xml:lang is absent.
                std::string dt = v.value("datatype", "");
                if (dt == xsd + "string") {
                    dt.clear();
                }
                row[k] = Term::literal(value, dt, v.value("xml:lang", ""));
            }
        }
        e.rows.push_back(std::move(row));
    }
    return e;
}

// A result set written as RDF (rs:ResultSet): its solutions become rows.
bool read_result_set(Expected& e) {
    // Indexes the expected triples the way a manifest is indexed and takes the subject typed
    // rs:ResultSet, the last one if there are several. It returns false when there is none, so the
    // triples are compared as a graph instead.
    const std::string rs = "http://www.w3.org/2001/sw/DataAccess/tests/result-set#";
    Manifest g;
    std::optional<Term> set;
    for (const auto& t : e.triples) {
        g.by_subject[Manifest::key(t.subject)][t.predicate.value].push_back(t.object);
        if (t.predicate.value == rdf_ns + "type" && t.object.value == rs + "ResultSet") {
            set = t.subject;
        }
    }
    if (!set) {
        return false;
    }
    // A boolean property makes this an ASK answer: "true" is true and any other lexical form is
    // false.
    if (auto b = g.object(*set, rs + "boolean")) {
        e.is_boolean = true;
        e.boolean = b->value == "true";
        return true;
    }
    for (const auto& solution : g.objects(*set, rs + "solution")) {
        Row row;
        for (const auto& binding : g.objects(solution, rs + "binding")) {
            auto var = g.object(binding, rs + "variable");
            auto value = g.object(binding, rs + "value");
            // A binding lacking a variable or a value is left out, which leaves that variable
            // unbound.
            if (var && value) {
                row[var->value] = *value;
            }
        }
        e.rows.push_back(std::move(row));
    }
    return true;
}

// Tab-separated results: a header of ?names, then one term per cell in Turtle syntax, which the
// Turtle reader turns into terms when written as the object of a triple.
Expected read_tsv(const std::string& path) {
    // The first line is the header, and substr(1) drops the '?' from each name. Cells are split on
    // tabs, so "a\tb\t" gives "a", "b" and "". An empty cell means unbound, and cells past the
    // header's width are ignored. Each cell is parsed as the object of a placeholder triple; at(0)
    // throws if the cell yields no triple.
    Expected e;
    std::istringstream lines(read_file(path));
    std::string line;
    std::vector<std::string> names;
    auto cells = [](const std::string& l) {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t tab; (tab = l.find('\t', start)) != std::string::npos; start = tab + 1) {
            out.push_back(l.substr(start, tab - start));
        }
        out.push_back(l.substr(start));
        return out;
    };
    std::getline(lines, line);
    for (const auto& n : cells(line)) {
        names.push_back(n.substr(1));
    }
    while (std::getline(lines, line)) {
        if (line.empty()) {
            continue;
        }
        Row row;
        auto values = cells(line);
        for (std::size_t i = 0; i < values.size() && i < names.size(); ++i) {
            if (values[i].empty()) {
                continue;
            }
            auto g = rdf::parse_rdf_text("<http://s> <http://p> " + values[i] + " .",
                                         rdf::Syntax::Turtle, "http://base/");
            row[names[i]] = g.triples.at(0).object;
        }
        e.rows.push_back(std::move(row));
    }
    return e;
}

// Dispatches on the file extension. RDF results are loaded as triples and then read as a result
// set if they contain one. An unknown extension throws, and run_category records that as an error
// outcome.
Expected read_expected(const std::string& iri) {
    std::string p = path_of(iri);
    if (p.ends_with(".tsv")) {
        return read_tsv(p);
    }
    if (p.ends_with(".srx")) {
        return read_srx(p);
    }
    if (p.ends_with(".srj")) {
        return read_srj(p);
    }
    if (p.ends_with(".ttl") || p.ends_with(".nt") || p.ends_with(".rdf")) {
        Expected e;
        e.triples = load(iri).triples;
        e.is_graph = !read_result_set(e);
        return e;
    }
    throw std::runtime_error("result format not read by this harness: " + p);
}

// ---- running ----
std::string check_query(const Manifest& m, const Term& test) {
    // Returns an empty string on a pass and a reason otherwise.
    auto action = m.object(test, mf + "action");
    auto result = m.object(test, mf + "result");
    if (!action || !result) {
        return "manifest entry without action or result";
    }
    auto query = m.object(*action, qt + "query");
    if (!query) {
        return "no query";
    }
    sparql::Dataset data;
    // qt:data files are merged into the default graph, and each qt:graphData file becomes a named
    // graph called by its own IRI.
    for (const auto& d : m.objects(*action, qt + "data")) {
        for (const auto& t : load(d.value).triples) {
            data.add(t);
        }
    }
    for (const auto& g : m.objects(*action, qt + "graphData")) {
        data.add_graph(g.value, load(g.value));
    }
    sparql::Options options;
    // The query's IRI is the base, and load_graph lets the engine fetch graphs by IRI through the
    // same loader.
    options.base_iri = query->value;
    options.load_graph = load;
    std::string text = read_file(path_of(query->value));
    sparql::QueryResult got = sparql::execute_query(data, text, options);
    Expected want = read_expected(result->value);
    // An expected boolean needs an ASK result, not just a matching flag.
    if (want.is_boolean) {
        if (got.form != sparql::Form::Ask) {
            return "expected a boolean";
        }
        return got.boolean == want.boolean ? "" : "wrong boolean";
    }
    if (want.is_graph) {
        // Graph results are compared as sets; the count is checked first to give a clearer
        // message.
        auto g = unique(got.triples);
        auto w = unique(want.triples);
        if (g.size() != w.size()) {
            return "graph has " + std::to_string(g.size()) + " triples, expected " +
                   std::to_string(w.size());
        }
        return same_bag(g, w, same_triple) ? "" : "graph differs";
    }
    // Engine rows are positional with optional cells; they become maps keyed by column name, with
    // unbound cells left out, as in the expected rows.
    std::vector<Row> rows;
    for (const auto& r : got.rows) {
        Row row;
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (r[i]) {
                row[got.columns[i]] = *r[i];
            }
        }
        rows.push_back(std::move(row));
    }
    if (rows.size() != want.rows.size()) {
        return std::to_string(rows.size()) + " rows, expected " + std::to_string(want.rows.size());
    }
    if (same_bag(rows, want.rows, same_row)) {
        return "";
    }
    std::string why = "rows differ; got";
    // Prints at most 40 rows per side and shortens a datatype to the part after '#', e.g.
    // "^^integer"; with no '#', find gives npos, npos+1 wraps to 0, and the whole IRI is kept.
    auto show = [](const std::vector<Row>& rs) {
        std::string s;
        for (std::size_t i = 0; i < rs.size() && i < 40; ++i) {
            s += " {";
            for (const auto& [k, v] : rs[i]) {
                s += " " + k + "=" + v.value + (v.language.empty() ? "" : "@" + v.language) +
                     (v.datatype.empty() ? "" : "^^" + v.datatype.substr(v.datatype.find('#') + 1));
            }
            s += " }";
        }
        return s;
    };
    return why + show(rows) + " expected" + show(want.rows);
}

// ut:data fills the default graph; each ut:graphData node names a file through ut:graph and a
// graph name through rdfs:label, and a node lacking either is skipped. This is used both for the
// state before an update and for the expected state after it.
void load_graph_data(const Manifest& m, const Term& node, sparql::Dataset& data) {
    if (auto d = m.object(node, ut + "data")) {
        for (const auto& t : load(d->value).triples) {
            data.add(t);
        }
    }
    for (const auto& g : m.objects(node, ut + "graphData")) {
        auto file = m.object(g, ut + "graph");
        auto label = m.object(g, rdfs + "label");
        if (file && label) {
            data.add_graph(label->value, load(file->value));
        }
    }
}

// Applies the update to the action's dataset, then compares the default graph and every named
// graph known to either side, returning the first difference found.
std::string check_update(const Manifest& m, const Term& test) {
    auto action = m.object(test, mf + "action");
    auto result = m.object(test, mf + "result");
    if (!action || !result) {
        return "manifest entry without action or result";
    }
    auto request = m.object(*action, ut + "request");
    if (!request) {
        return "no request";
    }
    sparql::Dataset data;
    load_graph_data(m, *action, data);
    sparql::Dataset want;
    load_graph_data(m, *result, want);
    sparql::Options options;
    options.base_iri = request->value;
    options.load_graph = load;
    std::string text = read_file(path_of(request->value));
    sparql::execute_update(data, text, options);
    // The counts are reported either way, and "(different)" is added when they are equal but the
    // triples are not.
    auto compare = [&](const std::string& g) -> std::string {
        auto a = unique(data.triples(g)), b = unique(want.triples(g));
        if (!same_bag(a, b, same_triple)) {
            return "graph " + (g.empty() ? std::string("(default)") : "<" + g + ">") + " has " +
                   std::to_string(a.size()) + " triples, expected " + std::to_string(b.size()) +
                   (a.size() == b.size() ? " (different)" : "");
        }
        return "";
    };
    // The default graph, keyed "", is always compared, even when both sides hold no named graphs.
    std::set<std::string> graphs{""};
    for (const auto& g : data.graph_names()) {
        graphs.insert(g);
    }
    for (const auto& g : want.graph_names()) {
        graphs.insert(g);
    }
    for (const auto& g : graphs) {
        if (auto why = compare(g); !why.empty()) {
            return why;
        }
    }
    return "";
}

// Indexes every triple of the Turtle manifest by subject and predicate.
Manifest read_manifest(const std::filesystem::path& file) {
    Manifest m;
    auto parsed = rdf::parse_rdf_file(file, rdf::Syntax::Turtle);
    for (const auto& t : parsed.triples) {
        m.by_subject[Manifest::key(t.subject)][t.predicate.value].push_back(t.object);
    }
    return m;
}

} // namespace

// The category is the folder's last path component, e.g. "aggregates".
std::vector<Outcome> run_category(const std::filesystem::path& folder) {
    std::vector<Outcome> out;
    std::filesystem::path file = folder / "manifest.ttl";
    Manifest m = read_manifest(file);
    std::string category = folder.filename().string();
    // The manifest itself: the subject with mf:entries.
    std::optional<Term> list;
    // Any subject with mf:entries counts as the manifest; if several have it, the last in key
    // order wins, and only its first list head is used.
    for (const auto& [s, preds] : m.by_subject) {
        if (auto it = preds.find(mf + "entries"); it != preds.end()) {
            list = it->second[0];
        }
    }
    std::vector<Term> tests;
    // Walks rdf:first/rdf:rest until rdf:nil, or until a node has no rest.
    while (list && !(list->kind == TermKind::Iri && list->value == rdf_ns + "nil")) {
        if (auto first = m.object(*list, rdf_ns + "first")) {
            tests.push_back(*first);
        }
        list = m.object(*list, rdf_ns + "rest");
    }
    for (const auto& test : tests) {
        Outcome o;
        o.category = category;
        auto name = m.object(test, mf + "name");
        // The test's name is the part of its IRI after '#'; with no '#', npos+1 wraps to 0 and the
        // whole IRI is kept.
        o.name = test.value.substr(test.value.find('#') + 1);
        auto type = m.object(test, rdf_ns + "type");
        std::string kind = type ? type->value.substr(type->value.find('#') + 1) : "";
        try {
            if (kind == "QueryEvaluationTest") {
                o.reason = check_query(m, test);
            } else if (kind == "UpdateEvaluationTest") {
                o.reason = check_update(m, test);
            } else if (kind.find("SyntaxTest") != std::string::npos) {
                o.syntax = true;
                auto action = m.object(test, mf + "action");
                // A kind starting with "Positive" must parse; any other syntax kind must raise
                // SyntaxError.
                bool positive = kind.rfind("Positive", 0) == 0;
                std::string text = read_file(path_of(action->value));
                try {
                    // Syntax tests only parse the text; nothing is executed.
                    sparql::parse_form(text);
                    o.reason = positive ? "" : "accepted a text that is not valid";
                } catch (const sparql::SyntaxError& e) {
                    o.reason = positive ? std::string("rejected: ") + e.what() : "";
                }
            } else {
                // Entries of any other kind produce no outcome at all.
                continue;
            }
        } catch (const std::exception& e) {
            // A missing file, a bad result format or an engine exception fails just this test, and
            // the run goes on.
            o.reason = std::string("error: ") + e.what();
        }
        // A test passes exactly when no reason was recorded.
        o.passed = o.reason.empty();
        out.push_back(std::move(o));
    }
    return out;
}

} // namespace varnelo::w3c
