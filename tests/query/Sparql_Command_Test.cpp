/*
 * Runs the built varnelo-cli binary against a copy of the family ontology and checks what its
 * sparql command prints, what status it exits with and what it leaves on disk. Each test starts
 * with the fixture copied into a Knowledge_Bases folder inside a fresh temporary folder. Query
 * results come back as JSON with label, form, columns, rows or boolean keys. Updates change the
 * file only when --save is given, and a save that fails or cannot be completed must leave the file
 * byte for byte as it was.
 */
#include "Loopback_Endpoint.hpp"
#include "Run_Program.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace varnelo;

// Exit status and standard output of one run; status starts at -1 until a run fills it in.
struct CliRun {
    int status = -1;
    std::string out;
};

// Runs varnelo-cli in the current folder without a shell, collecting standard output.
CliRun cli(const std::vector<std::string>& args) {
    const auto result =
        varnelo::testing::run_program(std::string(VARNELO_BINARY_DIR) + "/varnelo-cli", args);
    return {result.status.code, result.out};
}

// Fixture shared by every command test: the temporary folder, then a Knowledge_Bases folder
// holding a copy of family.rdf.
class SparqlCommand : public ::testing::Test {
protected:
    // Uses relative paths, so the copy lands in whatever folder is current when the test runs,
    // which is also where cli() runs the program.
    void SetUp() override {
        std::filesystem::create_directories("Knowledge_Bases");
        std::filesystem::copy_file(std::filesystem::path(VARNELO_FIXTURES) / "query/family.rdf",
                                   "Knowledge_Bases/family.rdf");
    }
    // As a member it is constructed before SetUp runs and destroyed after the test, so the folder
    // exists for the whole test.
    varnelo::testing::TempFolder folder{true};
};

TEST_F(SparqlCommand, SelectPrintsColumnsAndRows) {
    // The text uses rdfs: and fam: without PREFIX lines; the prefixes come from the knowledge base
    // file.
    write_file_atomically("q.rq", "SELECT ?c ?l WHERE { ?c rdfs:subClassOf fam:Person ; "
                                  "rdfs:label ?l }");
    // --kb names the file by its bare name, and the label checked below shows it was looked up
    // under Knowledge_Bases.
    CliRun r = cli({"sparql", "--kb", "family.rdf", "q.rq"});
    ASSERT_EQ(r.status, 0);
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["label"], "Knowledge_Bases/family.rdf");
    EXPECT_EQ(j["form"], "select");
    EXPECT_EQ(j["columns"], nlohmann::json::array({"c", "l"}));
    // Only Parent is a direct subclass of Person, so there is exactly one row, and the literal
    // appears as its bare text.
    EXPECT_EQ(j["rows"],
              nlohmann::json::parse(R"([["http://example.org/family#Parent","parent"]])"));
}

TEST_F(SparqlCommand, UpdateIsSavedOnlyWithSave) {
    write_file_atomically("u.ru", "INSERT DATA { fam:bob a fam:Person }");
    // Kept so the run without --save can be compared against the exact original bytes.
    const std::string before = read_file("Knowledge_Bases/family.rdf");
    CliRun r = cli({"sparql", "--kb", "family.rdf", "u.ru"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(nlohmann::json::parse(r.out)["form"], "update");
    EXPECT_EQ(read_file("Knowledge_Bases/family.rdf"), before);

    // Each cli call is a separate process that reads the file again, so the ASK that follows only
    // finds bob if this run wrote him to disk.
    ASSERT_EQ(cli({"sparql", "--kb", "family.rdf", "--save", "u.ru"}).status, 0);
    write_file_atomically("a.rq", "ASK { <http://example.org/family#bob> a "
                                  "<http://example.org/family#Person> }");
    r = cli({"sparql", "--kb", "family.rdf", "a.rq"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(nlohmann::json::parse(r.out)["boolean"], true);
}

// One text has no query form at all; the other is an update whose triple has no object. Both must
// give a non-zero status.
TEST_F(SparqlCommand, RejectedTextsFail) {
    write_file_atomically("w.rq", "hello world");
    EXPECT_NE(cli({"sparql", "--kb", "family.rdf", "w.rq"}).status, 0);
    write_file_atomically("b.ru", "INSERT DATA { fam:bob a }");
    EXPECT_NE(cli({"sparql", "--kb", "family.rdf", "b.ru"}).status, 0);
}

// Each of these once read as empty text, ran as an update that did nothing, reported success and
// rewrote the file with --save.
TEST_F(SparqlCommand, NoQueryTextIsAnErrorNamingTheFile) {
    std::filesystem::create_directory("folder.rq");
    write_file_atomically("empty.rq", "");
    write_file_atomically("prologue.rq", "# nothing yet\nPREFIX e: <http://e/>\n");
    const std::string before = read_file("Knowledge_Bases/family.rdf");
    // Each name goes through the same sparql --save run: a folder named like a query, an empty
    // file, and a file holding only a comment and a PREFIX.
    for (const std::string name : {"folder.rq", "empty.rq", "prologue.rq"}) {
        const auto r =
            varnelo::testing::run_program(std::string(VARNELO_BINARY_DIR) + "/varnelo-cli",
                                          {"sparql", "--kb", "family.rdf", "--save", name});
        EXPECT_NE(r.status.code, 0) << name;
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        // Nothing may reach standard output, so no partial JSON result is printed before the
        // failure.
        EXPECT_EQ(r.out, "") << name;
    }
    EXPECT_EQ(read_file("Knowledge_Bases/family.rdf"), before);
    // The tag and analyze commands must also reject the folder and say that it is a folder.
    for (const std::string command : {"tag", "analyze"}) {
        const auto r = varnelo::testing::run_program(
            std::string(VARNELO_BINARY_DIR) + "/varnelo-cli", {command, "folder.rq"});
        EXPECT_NE(r.status.code, 0) << command;
        EXPECT_NE(r.err.find("is a folder"), std::string::npos) << command << ": " << r.err;
    }
}

// A value past what one query may build ends the run naming the file; an update saves nothing.
TEST_F(SparqlCommand, BuildingAHugeStringFailsAndSavesNothing) {
    const std::string kilo(1024, 'a');
    std::string huge = "\"a\"";
    // Each pass replaces every "a" with 1024 copies of it: 1 a, then 1024, then 1024 * 1024 (1
    // MiB), then 1024^3 (1 GiB), well past the 64 MB limit named in the expected message.
    for (int i = 0; i < 3; ++i) {
        huge = "REPLACE(" + huge + ", \"a\", \"" + kilo + "\")";
    }
    write_file_atomically("huge.rq", "SELECT (STRLEN(" + huge + ") AS ?n) WHERE {}");
    write_file_atomically("huge.ru",
                          "INSERT { fam:bob rdfs:label ?x } WHERE { BIND(" + huge + " AS ?x) }");
    const std::string before = read_file("Knowledge_Bases/family.rdf");
    const std::string says =
        "REPLACE would build a string of more than 64 MB, the most one value of a query may hold\n";
    auto r = varnelo::testing::run_program(std::string(VARNELO_BINARY_DIR) + "/varnelo-cli",
                                           {"sparql", "--kb", "family.rdf", "huge.rq"});
    EXPECT_NE(r.status.code, 0);
    // A query failure is reported under the query file's name, in exactly this form.
    EXPECT_EQ(r.err, "varnelo-cli: huge.rq: " + says);
    r = varnelo::testing::run_program(std::string(VARNELO_BINARY_DIR) + "/varnelo-cli",
                                      {"sparql", "--kb", "family.rdf", "--save", "huge.ru"});
    EXPECT_NE(r.status.code, 0);
    // For the update the same message is reported under the knowledge base path, and only its
    // ending is checked.
    EXPECT_TRUE(r.err.ends_with("Knowledge_Bases/family.rdf: " + says)) << r.err;
    EXPECT_EQ(read_file("Knowledge_Bases/family.rdf"), before);
}

TEST_F(SparqlCommand, AnUnsavableUpdateLeavesTheFileAsItWas) {
    const std::string before = read_file("Knowledge_Bases/family.rdf");
    // Each update inserts something the save must refuse: a relative predicate, rdf:about used as
    // a predicate, rdf:li used as a class, and a triple in a named graph.
    for (const std::string update :
         {"INSERT DATA { <http://x/s> <p> <http://x/o> }",
          "INSERT DATA { <http://x/s> rdf:about \"x\" }", "INSERT DATA { <http://x/s> a rdf:li }",
          "INSERT DATA { GRAPH <http://x/g> { <http://x/s> rdfs:label \"s\" } }"}) {
        write_file_atomically("u.ru", update);
        const auto r =
            varnelo::testing::run_program(std::string(VARNELO_BINARY_DIR) + "/varnelo-cli",
                                          {"sparql", "--kb", "family.rdf", "--save", "u.ru"});
        EXPECT_NE(r.status.code, 0) << update;
        // Checked per update, and the file is compared only once after all four runs.
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_file("Knowledge_Bases/family.rdf"), before);
}

TEST_F(SparqlCommand, EndpointAnswersAsRows) {
    // The endpoint answers every request with one binding that gives ?s but leaves ?n unbound.
    varnelo::testing::LoopbackEndpoint endpoint([](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"head": {"vars": ["s", "n"]}, "results": {"bindings": [
                {"s": {"type": "uri", "value": "http://e/a"}}]}})",
                      "application/sparql-results+json");
    });
    write_file_atomically("q.rq", "SELECT ?s ?n WHERE { ?s ?p ?n }");
    CliRun r = cli({"sparql", "--endpoint", endpoint.url(), "q.rq"});
    ASSERT_EQ(r.status, 0);
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["form"], "select");
    EXPECT_EQ(j["columns"], nlohmann::json::array({"s", "n"}));
    // The unbound ?n becomes an empty string cell, so the row still has one entry per column.
    EXPECT_EQ(j["rows"], nlohmann::json::parse(R"([["http://e/a", ""]])"));
}

} // namespace
