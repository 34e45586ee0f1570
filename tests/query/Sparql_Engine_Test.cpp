/*
 * Tests the RDF reader and the in-memory SPARQL engine directly, without the command-line program.
 * Most tests parse the family fixture into a sparql::Dataset and run query or update text against
 * it, comparing the cells through cell_text. Other tests cover parse failures, which must name the
 * file and line, and the reader's sink callback, whose exceptions must pass through unchanged. The
 * engine is also expected to infer the query form from a full parse, to roll back a failing update
 * as a whole, and to leave the term dictionary of a dataset unchanged after queries.
 */
#include "platform/Files.hpp"
#include "query/Rdf_IO.hpp"
#include "query/Sparql_Engine.hpp"
#include "query/Sparql_Store.hpp"

#include <gtest/gtest.h>

namespace {

using namespace varnelo;
using sparql::Form;

const std::filesystem::path family = std::filesystem::path(VARNELO_FIXTURES) / "query/family.rdf";

// Parses the fixture into triples and namespaces first, then builds the dataset from them; compare
// Dataset::read, which reads straight into the store.
sparql::Dataset load_family() {
    return sparql::Dataset(rdf::parse_rdf_file(family, rdf::Syntax::RdfXml));
}

// Gathers the text of column i from every row in order; i must be below the row width, since
// row[i] is not checked.
std::vector<std::string> column(const sparql::QueryResult& r, std::size_t i = 0) {
    std::vector<std::string> out;
    for (const auto& row : r.rows) {
        out.push_back(sparql::cell_text(row[i]));
    }
    return out;
}

TEST(RdfRead, CollectsEveryNamespaceInOrder) {
    auto g = rdf::parse_rdf_file(family, rdf::Syntax::RdfXml);
    std::vector<std::string> prefixes;
    for (const auto& ns : g.namespaces) {
        prefixes.push_back(ns.prefix);
    }
    // The six prefixes come back in the order the file declares them, the empty default prefix
    // first, and the file holds 11 triples.
    EXPECT_EQ(prefixes, (std::vector<std::string>{"", "fam", "rdfs", "owl", "xsd", "rdf"}));
    EXPECT_EQ(g.triples.size(), 11u);
}

TEST(RdfRead, MalformedFileIsAFailedParseNamingFileAndLine) {
    auto bad = std::filesystem::path(VARNELO_FIXTURES) / "query/malformed.rdf";
    try {
        rdf::parse_rdf_file(bad, rdf::Syntax::RdfXml);
        FAIL() << "a malformed file parsed";
    } catch (const rdf::ParseError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("malformed.rdf"), std::string::npos) << message;
        // The error text carries both the file name and the line where the XML fails.
        EXPECT_NE(message.find("at line 9"), std::string::npos) << message;
    }
    // A Turtle statement missing its object, and a file that does not exist, both raise the same
    // ParseError type.
    EXPECT_THROW(rdf::parse_rdf_text("@prefix ex: <http://e/> . ex:a ex:b", rdf::Syntax::Turtle,
                                     "http://e/"),
                 rdf::ParseError);
    EXPECT_THROW(rdf::parse_rdf_file("/nonexistent/x.rdf", rdf::Syntax::RdfXml), rdf::ParseError);
}

// Reading straight into the store gives what parsing the file into strings first gives: the same
// triples in the same order, the same prefixes, the same answers.
TEST(RdfRead, ReadingStraightIntoTheStoreMatchesParsingFirst) {
    const auto parsed = load_family();
    const auto read = sparql::Dataset::read(family, rdf::Syntax::RdfXml);
    EXPECT_EQ(read.triples(), parsed.triples());
    EXPECT_EQ(read.prefixes(), parsed.prefixes());
    const auto query = "SELECT ?s ?o WHERE { ?s rdfs:subClassOf* ?o }";
    // Compares the transitive subclass closure row for row, so the two loading paths must also
    // agree on term order.
    EXPECT_EQ(sparql::execute_query(read, query).rows, sparql::execute_query(parsed, query).rows);

    try {
        sparql::Dataset::read(std::filesystem::path(VARNELO_FIXTURES) / "query/malformed.rdf",
                              rdf::Syntax::RdfXml);
        FAIL() << "a malformed file was read";
    } catch (const rdf::ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("malformed.rdf: not valid RDF/XML at line 9"),
                  std::string::npos)
            << e.what();
    }
    // A sink that fails stops the reading, and its failure comes out as it was thrown.
    int seen = 0;
    EXPECT_THROW(
        rdf::read_rdf_file(family, rdf::Syntax::RdfXml,
                           [&](const rdf::TermView&, const rdf::TermView&, const rdf::TermView&) {
                               // Throws on the third triple; seen staying at 3 shows the reader
                               // makes no further calls once its sink has thrown.
                               if (++seen == 3) {
                                   throw std::length_error("full");
                               }
                           }),
        std::length_error);
    EXPECT_EQ(seen, 3);
}

TEST(SparqlEngine, FilePrefixesNeedNoPrefixLinesAndTextPrefixWins) {
    auto data = load_family();
    auto r = sparql::execute_query(data, "SELECT ?c WHERE { ?c rdfs:subClassOf fam:Person }");
    // fam: and rdfs: resolve through the file's own namespaces, although the text declares
    // neither.
    EXPECT_EQ(column(r), (std::vector<std::string>{"http://example.org/family#Parent"}));

    // The text rebinds fam: to a namespace with no data, so nothing matches.
    r = sparql::execute_query(
        data,
        "PREFIX fam: <http://other.example/> SELECT ?c WHERE { ?c rdfs:subClassOf fam:Person }");
    EXPECT_TRUE(r.rows.empty());
}

TEST(SparqlEngine, CellsShowLexicalFormsOnly) {
    auto data = load_family();
    auto r = sparql::execute_query(
        data, "SELECT ?label ?age ?who WHERE { ?who fam:age ?age . fam:Mother rdfs:label ?label }");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.columns, (std::vector<std::string>{"label", "age", "who"}));
    // The label and the age come back as their lexical forms only, with no quotes, language tag or
    // datatype.
    EXPECT_EQ(sparql::cell_text(r.rows[0][0]), "mother");
    EXPECT_EQ(sparql::cell_text(r.rows[0][1]), "42");
    EXPECT_EQ(sparql::cell_text(r.rows[0][2]), "http://example.org/family#ann");
}

TEST(SparqlEngine, ClosureOverSubClassOf) {
    auto data = load_family();
    auto r = sparql::execute_query(
        data, "SELECT ?sup WHERE { fam:Mother rdfs:subClassOf* ?sup } ORDER BY ?sup");
    // The * path also matches the zero-length case, so Mother itself is listed; ORDER BY sorts the
    // three IRIs.
    EXPECT_EQ(column(r), (std::vector<std::string>{"http://example.org/family#Mother",
                                                   "http://example.org/family#Parent",
                                                   "http://example.org/family#Person"}));
    // ann is typed only as Mother, so the ASK holds only by following Mother to Parent to Person
    // through subClassOf+.
    auto ask = sparql::execute_query(data, "ASK { fam:ann a/rdfs:subClassOf+ fam:Person }");
    EXPECT_TRUE(ask.boolean);
}

TEST(SparqlEngine, FormComesFromTheParseNotFromKeywords) {
    struct Case {
        const char* text;
        Form form;
    };
    // Each case hides a form word where a keyword scan would find it: ADD inside ?address, ASK and
    // CREATE inside the IRI, ASK inside ?task, and select inside a comment.
    const Case cases[] = {
        {"SELECT ?address WHERE { ?s fam:address ?address }", Form::Select},
        {"PREFIX t: <http://example.org/ask/created#> SELECT ?s WHERE { ?s a t:C }", Form::Select},
        {"SELECT ?s WHERE { ?s a ?task }", Form::Select},
        {"# select\nASK { ?s ?p ?o }", Form::Ask},
        {"CONSTRUCT { ?s ?p ?o } WHERE { ?s ?p ?o }", Form::Construct},
        {"DESCRIBE fam:ann", Form::Describe},
        {"INSERT DATA { fam:bob a fam:Person }", Form::Update},
        {"DELETE WHERE { ?s fam:age ?a }", Form::Update},
    };
    auto data = load_family();
    for (const auto& c : cases) {
        EXPECT_EQ(sparql::parse_form(c.text, data.prefixes()), c.form) << c.text;
    }
}

TEST(SparqlEngine, SyntaxErrorsGiveLineAndColumn) {
    try {
        sparql::parse_form("SELECT ?s\nWHERE { ?s ?p }");
        FAIL() << "accepted a broken pattern";
    } catch (const sparql::SyntaxError& e) {
        EXPECT_EQ(e.line, 2);
        EXPECT_EQ(e.column, 15);
    }
    // With no dataset prefixes passed, an undeclared prefix is a syntax error rather than an
    // unknown IRI.
    EXPECT_THROW(sparql::parse_form("SELECT ?s WHERE { ?s a undeclared:C }"), sparql::SyntaxError);
    // An aggregate in ORDER BY groups the query, so ?c must be grouped.
    EXPECT_THROW(sparql::parse_form("SELECT ?c WHERE { ?c ?p ?o } ORDER BY COUNT(?o)"),
                 sparql::SyntaxError);
}

TEST(SparqlEngine, FailingUpdateLeavesTheDatasetAsItWas) {
    auto data = load_family();
    std::size_t before = data.size();
    // The second CREATE GRAPH of the same graph fails, and the test then expects the insert and
    // the first CREATE before it to be undone as well.
    EXPECT_THROW(sparql::execute_update(data, "INSERT DATA { fam:bob a fam:Person } ; "
                                              "CREATE GRAPH <http://g> ; CREATE GRAPH <http://g>"),
                 std::runtime_error);
    EXPECT_EQ(data.size(), before);
    EXPECT_TRUE(data.graph_names().empty());
}

TEST(SparqlEngine, UpdatesChangeTheDefaultGraph) {
    auto data = load_family();
    // The one age, 42, is removed and 43 added in its place, so exactly one value is left for ann.
    sparql::execute_update(data, "DELETE { ?s fam:age ?a } INSERT { ?s fam:age 43 } "
                                 "WHERE { ?s fam:age ?a }");
    auto r = sparql::execute_query(data, "SELECT ?a WHERE { fam:ann fam:age ?a }");
    EXPECT_EQ(column(r), (std::vector<std::string>{"43"}));
}

TEST(SparqlEngine, LoadReadsLocalFilesOnly) {
    sparql::Dataset data;
    // Loads into an empty dataset, so the size afterwards equals the fixture's 11 triples.
    sparql::execute_update(data, "LOAD <file://" + family.string() + ">");
    EXPECT_EQ(data.size(), 11u);
    try {
        sparql::execute_update(data, "LOAD <http://example.org/remote.rdf>");
        FAIL() << "a network IRI was loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("only local files"), std::string::npos) << e.what();
    }
    // SILENT turns the refused network load into a no-op instead of an error.
    EXPECT_NO_THROW(sparql::execute_update(data, "LOAD SILENT <http://example.org/remote.rdf>"));
}

TEST(SparqlEngine, QueriesLeaveTheStoreAsTheyFoundIt) {
    auto data = load_family();
    // The term count before any query, used to check that queries add no terms to the dictionary.
    const std::size_t terms = data.store().dict.size();
    // Each query computes terms the data does not hold and reads them back.
    auto r = sparql::execute_query(data, "SELECT ?who ?tag ?n WHERE { ?who fam:age ?age "
                                         "BIND(CONCAT(STR(?age), \" years\") AS ?tag) "
                                         "VALUES ?n { <http://example.org/new> 7 } }");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(sparql::cell_text(r.rows[0][1]), "42 years");
    EXPECT_EQ(sparql::cell_text(r.rows[0][2]), "http://example.org/new");
    r = sparql::execute_query(data, "SELECT (GROUP_CONCAT(?l) AS ?all) (COUNT(*) AS ?n) "
                                    "WHERE { ?c rdfs:label ?l }");
    EXPECT_EQ(column(r, 1), (std::vector<std::string>{"3"}));
    r = sparql::execute_query(data, "SELECT ?x WHERE { ?x fam:new* fam:nobody }");
    // Neither fam:new nor fam:nobody is in the data, yet the zero-length match of * still binds ?x
    // to fam:nobody.
    EXPECT_EQ(column(r), (std::vector<std::string>{"http://example.org/family#nobody"}));
    EXPECT_EQ(data.store().dict.size(), terms);

    // A graph read for FROM lives as long as the query, and its terms are found by value.
    sparql::Dataset empty;
    // FROM reads the file into a graph that lasts only for this query, so the empty dataset's
    // dictionary must end as small as a fresh one.
    r = sparql::execute_query(
        empty, "PREFIX fam: <http://example.org/family#> "
               "PREFIX rdfs: <http://www.w3.org/2000/01/rdf-schema#> SELECT ?c FROM <file://" +
                   family.string() +
                   "> WHERE { ?c rdfs:subClassOf+ fam:Person ; rdfs:label \"mother\"@en }");
    EXPECT_EQ(column(r), (std::vector<std::string>{"http://example.org/family#Mother"}));
    EXPECT_EQ(empty.store().dict.size(), sparql::Dataset().store().dict.size());

    // An update keeps what it inserts.
    sparql::execute_update(data, "INSERT DATA { fam:bob fam:age 7 }");
    // fam:bob and the integer 7 are new terms and fam:age is already known, so the count grows by
    // exactly 2.
    EXPECT_EQ(data.store().dict.size(), terms + 2);
}

} // namespace
