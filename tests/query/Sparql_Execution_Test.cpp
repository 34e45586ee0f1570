/*
 * Tests the query layer that sits between the engine and its callers. text_kind and query_form
 * decide what a text is, execute_graph and update_graph run it on a loaded graph and shape the
 * answer into a DisplayValue, and Saving_Updates writes the graph back to disk. execute_wrapper
 * sends text to a remote endpoint, here a loopback HTTP server. The file tests assume an update
 * changes only the graph in memory until it is saved, and that a save that fails must leave the
 * file on disk as it was.
 */
#include "Loopback_Endpoint.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "query/Rdf_IO.hpp"
#include "query/Sparql_Execution.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace varnelo;
using query::DisplayValue;
using query::TextKind;

const std::filesystem::path fixtures = std::filesystem::path(VARNELO_FIXTURES) / "query";

// A copy of the family ontology in a temporary Knowledge_Bases folder, as the window sees it.
class LocalFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.path() / "Knowledge_Bases");
        std::filesystem::copy_file(fixtures / "family.rdf", file);
    }
    varnelo::testing::TempFolder folder;
    // Declared after folder, so folder.path() is already valid when this member is initialised;
    // swapping the two declarations would break that.
    std::filesystem::path file = folder.path() / "Knowledge_Bases" / "family.rdf";
};

TEST(TextKindTest, DecidedFromTheParse) {
    struct Case {
        const char* text;
        TextKind kind;
    };
    const Case cases[] = {
        {"SELECT ?address WHERE { ?s fam:address ?address }", TextKind::Query},
        {"PREFIX c: <http://example.org/created/> SELECT ?s WHERE { ?s a c:Thing }",
         TextKind::Query},
        {"INSERT DATA { fam:bob a fam:Person }", TextKind::Update},
        {"INSERT DATA { fam:bob a }", TextKind::Update}, // fails later as an update
        {"hello world", TextKind::WrongFormat},
    };
    auto data = query::load_graph(fixtures / "family.rdf");
    for (const auto& c : cases) {
        EXPECT_EQ(query::text_kind(c.text, data.prefixes()), c.kind) << c.text;
    }
    EXPECT_THROW(query::text_kind("SELECT ?s WHERE { ?s ", data.prefixes()), sparql::SyntaxError);
}

TEST(QueryFormTest, AskInsideAPrefixIriIsNotAnAsk) {
    const char* text = "PREFIX t: <http://example.org/task#> SELECT ?s WHERE { ?s a t:ask }";
    EXPECT_EQ(query::query_form(text), sparql::Form::Select);
    // Text that does not parse falls back to the earliest form word.
    EXPECT_EQ(query::query_form("ASK { broken select"), sparql::Form::Ask);
    // With no form word at all there is no form, rather than a default.
    EXPECT_EQ(query::query_form("nothing here"), std::nullopt);
}

TEST(ExecuteGraphTest, ShapesOfTheResults) {
    auto data = query::load_graph(fixtures / "family.rdf");

    auto yes = query::execute_graph(data, "ASK { fam:ann a fam:Mother }");
    EXPECT_EQ(yes.shape, DisplayValue::Shape::Truth);
    EXPECT_TRUE(yes.truth);
    // ann is typed only as Mother, and a plain "a" pattern follows no subclass links, so this ASK
    // is false.
    auto no = query::execute_graph(data, "ASK { fam:ann a fam:Person }");
    EXPECT_EQ(no.shape, DisplayValue::Shape::Truth);
    EXPECT_FALSE(no.truth);

    auto select = query::execute_graph(
        data, "SELECT ?c ?label WHERE { ?c a owl:Class ; rdfs:label ?label } ORDER BY ?label");
    EXPECT_EQ(select.shape, DisplayValue::Shape::Rows);
    EXPECT_EQ(select.rows, (std::vector<std::vector<std::string>>{
                               {"http://example.org/family#Mother", "mother"},
                               {"http://example.org/family#Parent", "parent"},
                               {"http://example.org/family#Person", "person"}}));

    auto none = query::execute_graph(data, "SELECT ?s WHERE { ?s a fam:Nobody }");
    // A SELECT that matches nothing is reported as Empty, not as Rows with zero rows.
    EXPECT_EQ(none.shape, DisplayValue::Shape::Empty);

    auto construct = query::execute_graph(
        data, "CONSTRUCT { ?c rdfs:label ?l . ?c a owl:Class } WHERE { ?c rdfs:label ?l "
              "FILTER(?c != fam:Person) } ");
    EXPECT_EQ(construct.shape, DisplayValue::Shape::Rows);
    // Person is filtered out, leaving Mother and Parent, and each gives a label triple and a type
    // triple, 2 * 2 = 4 rows.
    ASSERT_EQ(construct.rows.size(), 4u);
    for (const auto& row : construct.rows) {
        // Each constructed triple is shown as one row of subject, predicate and object.
        EXPECT_EQ(row.size(), 3u);
    }

    auto describe = query::execute_graph(data, "DESCRIBE fam:ann");
    // DESCRIBE gives the three triples about ann, one of them her age of 42.
    EXPECT_EQ(describe.rows.size(), 3u);
    EXPECT_THAT(describe.rows,
                ::testing::Contains(std::vector<std::string>{
                    "http://example.org/family#ann", "http://example.org/family#age", "42"}));
}

TEST_F(LocalFile, UpdateSaveAndParseAgain) {
    auto data = query::load_graph(file);
    auto outcome = query::update_graph(data, "INSERT DATA { fam:bob a fam:Parent ; "
                                             "rdfs:label \"Bob\"@en }");
    ASSERT_TRUE(outcome.updated) << outcome.error;
    query::Saving_Updates(file, data);

    auto again = query::load_graph(file);
    auto r = query::execute_graph(
        again,
        "SELECT ?l WHERE { <http://example.org/family#bob> a <http://example.org/family#Parent> ; "
        "rdfs:label ?l }");
    EXPECT_EQ(r.rows, (std::vector<std::vector<std::string>>{{"Bob"}}));
    // The fixture's 11 triples plus the 2 inserted about bob give 13 after reloading from disk.
    EXPECT_EQ(again.size(), 13u);
}

TEST_F(LocalFile, NotSavingLeavesTheFileByteForByte) {
    const std::string before = read_file(file);
    auto data = query::load_graph(file);
    ASSERT_TRUE(query::update_graph(data, "DELETE WHERE { ?s fam:age ?a }").updated);
    // The update succeeds in memory only; since the graph is not saved, the file must keep its
    // exact original bytes.
    EXPECT_EQ(read_file(file), before);
}

TEST_F(LocalFile, PredicateRdfXmlCannotHoldRefusesTheSave) {
    const std::string before = read_file(file);
    auto data = query::load_graph(file);
    ASSERT_TRUE(
        query::update_graph(data, "INSERT DATA { fam:ann <http://example.org/p/123> \"x\" }")
            .updated);
    try {
        query::Saving_Updates(file, data);
        FAIL() << "a graph with an unwritable predicate was saved";
    } catch (const std::runtime_error& e) {
        // The refused save names the predicate that RDF/XML cannot write, whose local name starts
        // with a digit.
        EXPECT_NE(std::string(e.what()).find("http://example.org/p/123"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(read_file(file), before);
}

TEST_F(LocalFile, FailedUpdateReportsAndKeepsTheGraph) {
    auto data = query::load_graph(file);
    // Query text passed as an update is not run; it comes back as a failed outcome with a message
    // rather than a thrown error.
    auto outcome = query::update_graph(data, "SELECT ?address WHERE { ?s fam:address ?address }");
    EXPECT_FALSE(outcome.updated);
    EXPECT_FALSE(outcome.error.empty());
    outcome = query::update_graph(data, "INSERT DATA { fam:bob a }");
    EXPECT_FALSE(outcome.updated);
    // The broken insert left the graph at the fixture's 11 triples.
    EXPECT_EQ(data.size(), 11u);
}

TEST(LoadGraphTest, MalformedFileFails) {
    EXPECT_THROW(query::load_graph(fixtures / "malformed.rdf"), rdf::ParseError);
}

} // namespace

namespace {

using varnelo::testing::LoopbackEndpoint;

// The body is moved into the handler, which gives every request the same body, labelled as SPARQL
// JSON results.
LoopbackEndpoint::Answer answer_with(std::string body) {
    return [body = std::move(body)](const httplib::Request&, httplib::Response& r) {
        r.set_content(body, "application/sparql-results+json");
    };
}

TEST(ExecuteWrapperTest, RemoteSelectShowsTheEndpointsVariables) {
    LoopbackEndpoint endpoint(answer_with(R"({"head": {"vars": ["label", "cls"]},
        "results": {"bindings": [
          {"cls": {"type": "uri", "value": "http://e/A"},
           "label": {"type": "literal", "value": "a", "xml:lang": "en"}}]}})"));
    auto v = query::execute_wrapper(endpoint.url(),
                                    "SELECT ?label ?cls WHERE { ?cls rdfs:label ?label }", 10);
    EXPECT_EQ(v.shape, DisplayValue::Shape::Bindings);
    // The columns follow the order of head.vars, not the key order of the binding object, which
    // lists cls first.
    EXPECT_EQ(v.columns, (std::vector<std::string>{"label", "cls"}));
    ASSERT_EQ(v.bindings.size(), 1u);
    // Each binding is keyed by variable name, and the language tag on "a" is dropped.
    EXPECT_EQ(v.bindings[0].at("label"), "a");
    EXPECT_EQ(v.bindings[0].at("cls"), "http://e/A");
}

TEST(ExecuteWrapperTest, RemoteAskGivesTheTruthValue) {
    LoopbackEndpoint endpoint(answer_with(R"({"head": {}, "boolean": true})"));
    auto v = query::execute_wrapper(endpoint.url(), "ASK { ?s ?p ?o }", 10);
    EXPECT_EQ(v.shape, DisplayValue::Shape::Truth);
    EXPECT_TRUE(v.truth);
}

TEST(ExecuteWrapperTest, TextWithoutFormWordIsNotSent) {
    LoopbackEndpoint endpoint(answer_with(R"({"head": {}, "boolean": true})"));
    EXPECT_THROW(query::execute_wrapper(endpoint.url(), "hello", 10), query::WrongQueryFormat);
    // An empty path for the last request means no request reached the endpoint before the
    // WrongQueryFormat was thrown.
    EXPECT_TRUE(endpoint.last().path.empty());
}

} // namespace
