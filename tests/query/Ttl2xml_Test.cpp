/*
 * Runs the varnelo-ttl2xml binary as a child process and checks both the RDF/XML it writes and the
 * ways it refuses input. run_converter captures the exit status and both output streams through
 * files in a scratch folder. expect_faithful_conversion compares the triples read back from the
 * written XML with those parsed from the Turtle source, then checks the root's namespace
 * declarations and the typed elements. The tests cover a small fixture ontology, optional shared
 * ontologies, output names taken from the input stem, parse failures that leave an earlier output
 * untouched, graphs RDF/XML cannot hold, and bad command lines that must exit with status 2.
 */
#include "Canonical_Triples.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/Process.hpp"
#include "query/Rdf_IO.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace varnelo::rdf {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempFolder;

// Absolute path to the converter, so the tests never depend on PATH.
const std::string converter = std::string(VARNELO_BINARY_DIR) + "/varnelo-ttl2xml";
const std::filesystem::path fixtures = std::filesystem::path(VARNELO_FIXTURES) / "ttl2xml";
// Namespace prefix; the kind names below are appended to it to form class IRIs, e.g. OWL +
// "Class".
const std::string OWL = "http://www.w3.org/2002/07/owl#";
const std::string RDF_TYPE = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

// On a timeout the status stays -1 and both streams stay empty.
struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the converter; a run longer than a minute is killed and fails the test.
Run run_converter(const std::vector<std::string>& arguments, const TempFolder& scratch) {
    std::vector<std::string> args{converter};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // Every call writes these same two names in scratch, so each run's output must be read before
    // the next run.
    const auto out = scratch / "stdout.txt";
    const auto err = scratch / "stderr.txt";
    Run run;
    const pid_t pid = start_process(args, {.out_file = out, .err_file = err});
    const auto status = wait_process(pid, std::chrono::minutes(1));
    // An empty status means the wait ran out.
    if (!status) {
        ADD_FAILURE() << "the converter did not finish within a minute";
        return run;
    }
    run.status = status->code;
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
}

// Converts `turtle` into a fresh folder and checks what every reader of the result relies on:
// the same triples, each Turtle prefix on the root, and every typed thing a typed element named
// by its rdf:about, an OWL kind where it has one.
void expect_faithful_conversion(const std::filesystem::path& turtle) {
    const TempFolder scratch;
    const auto run = run_converter(
        {"--from", "ttl", "--to", "xml", "-o", scratch.path().string(), turtle.string()}, scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    // The output is named after the input's stem with .xml, inside the -o folder.
    const auto written = scratch / (turtle.stem().string() + ".xml");
    ASSERT_TRUE(std::filesystem::exists(written)) << run.out;
    const auto xml = read_file(written);

    const auto source = parse_rdf_file(turtle, Syntax::Turtle);
    // std::set_difference needs sorted ranges, so both sides must come from canonical before the
    // comparison.
    const auto read_back = canonical(parse_rdf_file(written, Syntax::RdfXml).triples);
    const auto expected = canonical(source.triples);
    // lost holds source triples missing from the XML and added holds the reverse; both empty means
    // the two sets are equal.
    std::vector<std::string> lost;
    std::vector<std::string> added;
    std::set_difference(expected.begin(), expected.end(), read_back.begin(), read_back.end(),
                        std::back_inserter(lost));
    std::set_difference(read_back.begin(), read_back.end(), expected.begin(), expected.end(),
                        std::back_inserter(added));
    EXPECT_THAT(lost, ::testing::IsEmpty());
    EXPECT_THAT(added, ::testing::IsEmpty());

    // The text from the start of the document up to the first '>' after "<rdf:RDF", which is the
    // root's opening tag with its attributes.
    const auto root = xml.substr(0, xml.find('>', xml.find("<rdf:RDF")));
    for (const auto& ns : source.namespaces) {
        // An empty prefix is the default namespace and needs a bare xmlns; prefix "cell" becomes
        // xmlns:cell="…".
        const auto attribute = ns.prefix.empty() ? "xmlns" : "xmlns:" + ns.prefix;
        EXPECT_THAT(root, HasSubstr(attribute + "=\"" + ns.uri + "\""));
    }

    // Only IRI subjects are gathered, because only they can be named by rdf:about.
    std::map<std::string, std::set<std::string>> types;
    for (const auto& t : source.triples) {
        if (t.subject.kind == TermKind::Iri && t.predicate.value == RDF_TYPE) {
            types[t.subject.value].insert(t.object.value);
        }
    }
    for (const auto& [subject, kinds] : types) {
        const auto about = " rdf:about=\"" + subject + "\"";
        // A typed subject must not fall back to a generic rdf:Description.
        EXPECT_THAT(xml, Not(HasSubstr("<rdf:Description" + about)));
        // A thing of two OWL kinds is one element, of the kind the dictionary reads last.
        for (const auto* kind :
             {"NamedIndividual", "Class", "DatatypeProperty", "ObjectProperty"}) {
            // Kinds are tried in list order and break stops after the first one present, so only
            // one element name is checked per subject.
            if (kinds.contains(OWL + kind)) {
                EXPECT_THAT(xml, HasSubstr("<owl:" + std::string(kind) + about));
                break;
            }
        }
    }
}

// After the general checks, converts once more to check exact element text for each OWL kind in
// the fixture.
TEST(Ttl2xml, SmallOntologyBecomesTypedElements) {
    expect_faithful_conversion(fixtures / "cell.ttl");
    const TempFolder scratch;
    const auto run = run_converter({"--from", "ttl", "--to", "xml", "-o", scratch.path().string(),
                                    (fixtures / "cell.ttl").string()},
                                   scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto xml = read_file(scratch / "cell.xml");
    EXPECT_THAT(xml, HasSubstr("<owl:Class rdf:about=\"http://example.org/cell#Cell\">"));
    EXPECT_THAT(xml,
                HasSubstr("<owl:ObjectProperty rdf:about=\"http://example.org/cell#partOf\">"));
    EXPECT_THAT(xml,
                HasSubstr("<owl:DatatypeProperty rdf:about=\"http://example.org/cell#diameter\">"));
    EXPECT_THAT(
        xml, HasSubstr("<owl:NamedIndividual rdf:about=\"http://example.org/cell#purkinje42\">"));
    EXPECT_THAT(xml, HasSubstr("<rdfs:subClassOf rdf:resource=\"http://example.org/cell#Cell\"/>"));
    // As an editor writes it: the ontology's IRI as base, the default namespace declared first.
    EXPECT_THAT(xml, HasSubstr("xml:base=\"http://example.org/cell\""));
    // The newline right after the default xmlns shows that it is the first attribute and that
    // attributes are written one per line.
    EXPECT_THAT(xml, HasSubstr("<rdf:RDF xmlns=\"http://example.org/cell#\"\n"));
}

TEST(Ttl2xml, RealOntologiesConvertFaithfully) {
    const auto folder = std::filesystem::path(VARNELO_SHARED) / "ontologies";
    // GTEST_SKIP leaves the whole test, so if either file is absent the test is reported as
    // skipped, even when an earlier file already passed.
    for (const auto* name : {"prov-o.ttl", "time.ttl"}) {
        if (!std::filesystem::exists(folder / name)) {
            GTEST_SKIP() << folder / name << " is absent (shared data lives beside the clone)";
        }
        // Tags any failure below with the ontology's file name.
        SCOPED_TRACE(name);
        expect_faithful_conversion(folder / name);
    }
}

TEST(Ttl2xml, StemKeepsEveryDotButTheLast) {
    const TempFolder scratch;
    // The stem of "my.cell.ttl" is "my.cell", so the output must be "my.cell.xml".
    std::filesystem::copy_file(fixtures / "cell.ttl", scratch / "my.cell.ttl");
    const auto run = run_converter({"--from", "ttl", "--to", "xml", "-o", scratch.path().string(),
                                    (scratch / "my.cell.ttl").string()},
                                   scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(scratch / "my.cell.xml"));
}

TEST(Ttl2xml, TurtleThatDoesNotParseFailsNamingTheFileAndWritesNothing) {
    const TempFolder scratch;
    // An earlier output is planted so the test can see that a failed run leaves it unchanged.
    write_file_atomically(scratch / "broken.xml", "earlier conversion");
    const auto broken = (fixtures / "broken.ttl").string();
    const auto run = run_converter(
        {"--from", "ttl", "--to", "xml", "-o", scratch.path().string(), broken}, scratch);
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr(broken));
    EXPECT_THAT(run.err, HasSubstr("line 7"));
    EXPECT_EQ(read_file(scratch / "broken.xml"), "earlier conversion");
}

TEST(Ttl2xml, GraphThatRdfXmlCannotHoldIsRefusedNamingFileAndPredicate) {
    const TempFolder scratch;
    const auto turtle = scratch / "numbered.ttl";
    // p:123 expands to a predicate IRI whose local part starts with a digit, and an XML element
    // name can't start with a digit.
    write_file_atomically(turtle, "@prefix p: <http://example.org/prop/> .\n"
                                  "<http://example.org/Cell> p:123 \"lost otherwise\" .\n");
    const auto run = run_converter(
        {"--from", "ttl", "--to", "xml", "-o", scratch.path().string(), turtle.string()}, scratch);
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr(turtle.string()));
    EXPECT_THAT(run.err, HasSubstr("<http://example.org/prop/123>"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "numbered.xml"));
}

TEST(Ttl2xml, MissingInputAndUnexpectedArgumentsAreRefused) {
    const TempFolder scratch;
    const auto dir = scratch.path().string();
    const auto missing = (scratch / "absent.ttl").string();
    const auto run = run_converter({"--from", "ttl", "--to", "xml", "-o", dir, missing}, scratch);
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr(missing));

    const auto cell = (fixtures / "cell.ttl").string();
    // The cases are an unknown --to value, a missing -o flag, two inputs, and no arguments at all;
    // each must exit 2 and print the usage line.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--from", "ttl", "--to", "rdf", "-o", dir, cell},
             {"--from", "ttl", "--to", "xml", dir, cell},
             {"--from", "ttl", "--to", "xml", "-o", dir, cell, cell},
             {}}) {
        const auto refused = run_converter(arguments, scratch);
        EXPECT_EQ(refused.status, 2);
        EXPECT_THAT(refused.err, HasSubstr("usage: varnelo-ttl2xml"));
    }
    // None of the refused runs may write cell.xml into the scratch folder.
    EXPECT_FALSE(std::filesystem::exists(scratch / "cell.xml"));
}

} // namespace
} // namespace varnelo::rdf
