/*
 * Tests write_rdfxml. A small cell ontology, and graphs derived from it, are written and then read
 * back through parse_rdf_text, and the canonical triples are compared; canonical ignores blank
 * node labels and duplicate triples. Other checks look at the written text itself. Things must
 * appear as typed elements with rdf:about, and namespaces must be declared only on the root tag
 * and in a set order. xml:base must appear only when the graph declares an owl:Ontology, and a
 * clashing or reserved prefix must not be declared a second time. A parameterised suite lists
 * triples RDF/XML cannot hold; each must make the writer throw an error that names the offending
 * IRI in angle brackets.
 */
#include "Canonical_Triples.hpp"
#include "platform/Regex.hpp"
#include "query/Rdf_IO.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace varnelo::rdf {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Namespace IRIs are spelled out in full, so expected text and triples can be built by
// concatenation.
const std::string RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const std::string RDFS = "http://www.w3.org/2000/01/rdf-schema#";
const std::string OWL = "http://www.w3.org/2002/07/owl#";
const std::string XSD = "http://www.w3.org/2001/XMLSchema#";
const std::string EX = "http://example.org/cell#";

Term ex(const std::string& local) {
    return Term::iri(EX + local);
}

// Reads the written text back with the shared reader, which refuses any text raptor logs an
// error for.
std::vector<Triple> reparse(const std::string& xml) {
    // Only the triples are returned, so namespaces that are read back are never compared.
    return parse_rdf_text(xml, Syntax::RdfXml, "file:///written.rdf").triples;
}
std::string root_tag(const std::string& xml) {
    // Returns the text from "<rdf:RDF" up to, but not including, the first '>' after it, so checks
    // see only the root's own attributes.
    const auto start = xml.find("<rdf:RDF");
    return xml.substr(start, xml.find('>', start) - start);
}

ParsedGraph cell_ontology() {
    ParsedGraph g;
    // The empty prefix makes EX the default namespace.
    g.namespaces = {{"", EX}, {"owl", OWL}, {"rdfs", RDFS}, {"xsd", XSD}, {"rdf", RDF}};
    const Term type = Term::iri(RDF + "type");
    // The label holds a space. Because canonical shows every blank node as "_", the round trip may
    // give this node another label.
    const Term restriction = Term::blank("7 restriction");
    // The graph mixes several hard cases: an ontology header, classes with language-tagged labels,
    // and a comment with a newline, &, quotes and angle brackets. It also has an anonymous
    // restriction, and an individual with a typed literal and a predicate outside every declared
    // namespace.
    g.triples = {
        {ex(""), type, Term::iri(OWL + "Ontology")},
        {ex("Cell"), type, Term::iri(OWL + "Class")},
        {ex("Cell"), Term::iri(RDFS + "label"), Term::literal("Cell", "", "en")},
        {ex("Cell"), Term::iri(RDFS + "label"), Term::literal("Cellule", "", "fr")},
        {ex("Cell"), Term::iri(RDFS + "comment"),
         Term::literal("A unit of life;\nsmall & \"basic\" <really>")},
        {ex("Neuron"), type, Term::iri(OWL + "Class")},
        {ex("Neuron"), Term::iri(RDFS + "subClassOf"), ex("Cell")},
        {ex("Neuron"), Term::iri(RDFS + "subClassOf"), restriction},
        {restriction, type, Term::iri(OWL + "Restriction")},
        {restriction, Term::iri(OWL + "onProperty"), ex("partOf")},
        {restriction, Term::iri(OWL + "someValuesFrom"), ex("Brain")},
        {ex("partOf"), type, Term::iri(OWL + "ObjectProperty")},
        {ex("weight"), type, Term::iri(OWL + "DatatypeProperty")},
        {ex("weight"), Term::iri(RDFS + "range"), Term::iri(XSD + "decimal")},
        // The individual's class is met first; its element must still be owl:NamedIndividual.
        {ex("neuron42"), type, ex("Neuron")},
        {ex("neuron42"), type, Term::iri(OWL + "NamedIndividual")},
        {ex("neuron42"), ex("weight"), Term::literal("1.5", XSD + "decimal")},
        {ex("neuron42"), Term::iri("http://purl.org/dc/terms/creator"), Term::literal("lab")},
    };
    return g;
}

TEST(WriteRdfXml, GraphRoundTripsThroughRaptorsParser) {
    const auto graph = cell_ontology();
    const auto xml = write_rdfxml(graph);
    // Equal canonical forms mean no triple was lost, added or changed, apart from blank node
    // labels.
    EXPECT_EQ(canonical(reparse(xml)), canonical(graph.triples));
}

TEST(WriteRdfXml, ThingsAreTypedElementsWithAbout) {
    const auto xml = write_rdfxml(cell_ontology());
    // Each subject is written as an element named after one of its types. neuron42 becomes
    // owl:NamedIndividual even though ex:Neuron comes first, and its other type stays an rdf:type
    // child.
    EXPECT_THAT(xml, HasSubstr("<owl:Class rdf:about=\"http://example.org/cell#Cell\">"));
    EXPECT_THAT(xml, HasSubstr("<owl:ObjectProperty rdf:about=\"http://example.org/cell#partOf\""));
    EXPECT_THAT(xml,
                HasSubstr("<owl:DatatypeProperty rdf:about=\"http://example.org/cell#weight\">"));
    EXPECT_THAT(xml,
                HasSubstr("<owl:NamedIndividual rdf:about=\"http://example.org/cell#neuron42\""));
    EXPECT_THAT(xml, HasSubstr("<rdf:type rdf:resource=\"http://example.org/cell#Neuron\"/>"));
    // No subject in this graph falls back to an untyped rdf:Description.
    EXPECT_THAT(xml, Not(HasSubstr("rdf:Description")));
}

TEST(WriteRdfXml, NamespacesAreDeclaredOnTheRoot) {
    const auto xml = write_rdfxml(cell_ontology());
    const auto root = root_tag(xml);
    EXPECT_THAT(root, HasSubstr("xmlns=\"" + EX + "\""));
    EXPECT_THAT(root, HasSubstr("xmlns:owl=\"" + OWL + "\""));
    EXPECT_THAT(root, HasSubstr("xmlns:rdfs=\"" + RDFS + "\""));
    EXPECT_THAT(root, HasSubstr("xmlns:xsd=\"" + XSD + "\""));
    // A namespace the graph did not declare is declared once on the root, not on each element.
    EXPECT_THAT(root, HasSubstr("=\"http://purl.org/dc/terms/\""));
    // Searching for xmlns after the end of the root tag checks that no element below carries a
    // declaration of its own.
    EXPECT_EQ(xml.find("xmlns", xml.find(root) + root.size()), std::string::npos) << xml;
}

TEST(WriteRdfXml, RootIsLaidOutAsEditorsWriteIt) {
    // Readers of the root tag take ordinary attributes first, then the declarations in order, and
    // skip the first two: xml:base and the default namespace, as in an editor's file.
    const auto root = root_tag(write_rdfxml(cell_ontology()));
    // Group 1 captures each attribute name of the root tag, that is, the text before ="...".
    static const Regex attribute(R"re(\s([^\s=]+)="[^"]*")re");
    std::vector<std::string> ordinary;
    std::vector<std::string> declarations;
    for (const auto& name : attribute.find_all(root)) {
        const auto& qname = *name.groups[1];
        (qname.starts_with("xmlns") ? declarations : ordinary).push_back(qname);
    }
    // xml:base is the only ordinary attribute allowed, and the default namespace must be the first
    // declaration.
    EXPECT_THAT(ordinary, ElementsAre("xml:base"));
    ASSERT_FALSE(declarations.empty());
    EXPECT_EQ(declarations.front(), "xmlns");
    EXPECT_THAT(root, HasSubstr("xml:base=\"http://example.org/cell#\""));
    // IRIs stay absolute under the base.
    const auto xml = write_rdfxml(cell_ontology());
    // Having xml:base must not lead the writer to shorten IRIs into relative ones.
    EXPECT_THAT(xml, HasSubstr("rdf:about=\"http://example.org/cell#Cell\""));
    EXPECT_EQ(canonical(reparse(xml)), canonical(cell_ontology().triples));
}

TEST(WriteRdfXml, TwoPrefixesForOneNamespaceBothSurvive) {
    // Editors declare the ontology's namespace twice (default and named); a query written with
    // the named prefix must still work after the file is saved.
    auto graph = cell_ontology();
    // The same namespace IRI now has both the empty prefix and "cell", and the root must declare
    // both.
    graph.namespaces.push_back({"cell", EX});
    const auto root = root_tag(write_rdfxml(graph));
    EXPECT_THAT(root, HasSubstr("xmlns=\"" + EX + "\""));
    EXPECT_THAT(root, HasSubstr("xmlns:cell=\"" + EX + "\""));
    const auto again = reparse(write_rdfxml(graph));
    EXPECT_EQ(canonical(again), canonical(graph.triples));
}

TEST(WriteRdfXml, GraphWithoutOntologyHasNoBase) {
    auto graph = cell_ontology();
    // Removes the first triple, the owl:Ontology declaration of EX; without it the root gets no
    // xml:base.
    graph.triples.erase(graph.triples.begin());
    EXPECT_THAT(root_tag(write_rdfxml(graph)), Not(HasSubstr("xml:base")));
}

TEST(WriteRdfXml, ClashingAndReservedPrefixesAreNotDeclaredTwice) {
    auto graph = cell_ontology();
    // owl and rdf are already bound to other IRIs, and the xml prefix must not be declared. The
    // root may declare none of these three, and the triples must still round-trip.
    graph.namespaces.push_back({"owl", "http://example.org/other-owl#"});
    graph.namespaces.push_back({"rdf", "http://example.org/not-rdf#"});
    graph.namespaces.push_back({"xml", "http://www.w3.org/XML/1998/namespace"});
    const auto xml = write_rdfxml(graph);
    const auto root = root_tag(xml);
    EXPECT_THAT(root, Not(HasSubstr("other-owl")));
    EXPECT_THAT(root, Not(HasSubstr("not-rdf")));
    EXPECT_THAT(root, Not(HasSubstr("xmlns:xml=")));
    EXPECT_EQ(canonical(reparse(xml)), canonical(graph.triples));
}

// name labels the test instance, triple is added to the cell ontology, and named is the IRI the
// error must contain.
struct Unwritable {
    const char* name;
    Triple triple;
    std::string named;
};

void PrintTo(const Unwritable& u, std::ostream* out) {
    *out << u.named;
}

class RefusedGraph : public ::testing::TestWithParam<Unwritable> {};

TEST_P(RefusedGraph, IsRefusedNamingTheIri) {
    auto graph = cell_ontology();
    // One unwritable triple added to an otherwise writable graph must make the whole write fail.
    graph.triples.push_back(GetParam().triple);
    try {
        write_rdfxml(graph);
        FAIL() << "written although RDF/XML cannot hold " << GetParam().named;
    } catch (const std::runtime_error& e) {
        // For a bad literal, the named IRI is the subject of its triple, not the literal.
        EXPECT_THAT(e.what(), HasSubstr("<" + GetParam().named + ">"));
    }
}

// Predicates and a subject's only type must become element names. So an IRI ending in digits, a
// slash or a hash is refused, and so are a relative IRI and an RDF/XML syntax name. Literals with
// NUL, a control character or invalid UTF-8 are refused, as is a 300-character language tag; these
// errors name the subject.
INSTANTIATE_TEST_SUITE_P(
    WriteRdfXml, RefusedGraph,
    ::testing::Values(
        Unwritable{"NumericEnd",
                   {ex("Cell"), Term::iri("http://example.org/prop/123"), Term::literal("x")},
                   "http://example.org/prop/123"},
        Unwritable{"SlashEnd",
                   {ex("Cell"), Term::iri("http://example.org/prop/"), ex("Neuron")},
                   "http://example.org/prop/"},
        Unwritable{"HashEnd",
                   {ex("Cell"), Term::iri("http://example.org/prop#"), ex("Neuron")},
                   "http://example.org/prop#"},
        Unwritable{"NulInLiteral",
                   {ex("Cell"), Term::iri(RDFS + "comment"), Term::literal(std::string("a\0b", 3))},
                   EX + "Cell"},
        Unwritable{"ControlCharacterInLiteral",
                   {ex("Neuron"), Term::iri(RDFS + "label"), Term::literal("bell\x07")},
                   EX + "Neuron"},
        Unwritable{"InvalidUtf8InLiteral",
                   {ex("Neuron"), Term::iri(RDFS + "label"), Term::literal("caf\xe9")},
                   EX + "Neuron"},
        // raptor would drop every triple of a subject whose only type has no element name.
        Unwritable{"OnlyTypeNumeric",
                   {ex("Organ"), Term::iri(RDF + "type"), Term::iri("http://example.org/t/42")},
                   "http://example.org/t/42"},
        // A relative IRI has no namespace to declare; raptor crashed on the empty one.
        Unwritable{"RelativePredicate", {ex("Cell"), Term::iri("p"), ex("Neuron")}, "p"},
        Unwritable{"RelativeOnlyType", {ex("Organ"), Term::iri(RDF + "type"), Term::iri("C")}, "C"},
        // raptor keeps a language tag's length in one byte and overran its buffer.
        Unwritable{
            "LanguageTagTooLong",
            {ex("Cell"), Term::iri(RDFS + "label"), Term::literal("x", "", std::string(300, 'a'))},
            EX + "Cell"},
        // Names RDF/XML reserves would be written as syntax and not read back.
        Unwritable{"ReservedPredicateAbout",
                   {ex("Cell"), Term::iri(RDF + "about"), Term::literal("x")},
                   RDF + "about"},
        Unwritable{"ReservedPredicateParseType",
                   {ex("Cell"), Term::iri(RDF + "parseType"), Term::literal("Literal")},
                   RDF + "parseType"},
        Unwritable{
            "ReservedPredicateLi", {ex("Cell"), Term::iri(RDF + "li"), ex("Neuron")}, RDF + "li"},
        Unwritable{"ReservedOnlyTypeDescription",
                   {ex("Organ"), Term::iri(RDF + "type"), Term::iri(RDF + "Description")},
                   RDF + "Description"},
        Unwritable{"ReservedOnlyTypeLi",
                   {ex("Organ"), Term::iri(RDF + "type"), Term::iri(RDF + "li")},
                   RDF + "li"}),
    [](const auto& info) { return std::string(info.param.name); });

// rdf:Description is accepted as a type when Cell also has owl:Class, and a 255-character language
// tag still round-trips where 300 characters were refused.
TEST(WriteRdfXml, AReservedTypeBesideAnotherIsWrittenAsAProperty) {
    auto graph = cell_ontology();
    graph.triples.push_back({ex("Cell"), Term::iri(RDF + "type"), Term::iri(RDF + "Description")});
    graph.triples.push_back(
        {ex("Cell"), Term::iri(RDFS + "label"), Term::literal("x", "", std::string(255, 'a'))});
    EXPECT_EQ(canonical(reparse(write_rdfxml(graph))), canonical(graph.triples));
}

TEST(WriteRdfXml, PredicatesWithAnXmlNameTailAreWritten) {
    ParsedGraph graph;
    // Each IRI ends in characters that can close an XML name, despite the leading digits, hyphen,
    // non-ASCII letter, bare scheme, percent escape or trailing dot, so each must be written and
    // read back.
    for (const std::string iri :
         {"http://example.org/1a", "http://example.org/a-1", "http://example.org/caf\u00e9",
          "urn:x:y", "http://example.org/a%20b", "http://example.org/x."}) {
        // The literal repeats its predicate's IRI, so predicates mixed up on output would show in
        // the comparison.
        graph.triples.push_back({ex("s"), Term::iri(iri), Term::literal(iri)});
    }
    // A type without an element name is kept as a property once the subject has another type.
    graph.triples.push_back({ex("s"), Term::iri(RDF + "type"), Term::iri("http://example.org/7")});
    graph.triples.push_back({ex("s"), Term::iri(RDF + "type"), Term::iri(OWL + "Class")});
    EXPECT_EQ(canonical(reparse(write_rdfxml(graph))), canonical(graph.triples));
}

TEST(WriteRdfXml, RealOntologiesLoseNoTriple) {
    // VARNELO_SHARED comes from the build.
    const auto folder = std::filesystem::path(VARNELO_SHARED) / "ontologies";
    for (const auto* name : {"pizza.owl", "wine.rdf", "time.rdf", "prov-o.owl", "foaf-0.99.rdf",
                             "skos.rdf", "dcterms-2012-06-14.rdf"}) {
        if (!std::filesystem::exists(folder / name)) {
            // GTEST_SKIP ends the whole test, so the files listed after a missing one are not
            // checked either.
            GTEST_SKIP() << folder / name << " is absent (shared data lives beside the clone)";
        }
        SCOPED_TRACE(name);
        const auto graph = parse_rdf_file(folder / name, Syntax::RdfXml);
        // Each file is parsed, written and parsed again, and the two canonical triple lists must
        // match.
        EXPECT_EQ(canonical(reparse(write_rdfxml(graph))), canonical(graph.triples));
    }
}

// Past ten megabytes the XML parser refuses text handed to it in one piece.
TEST(ReadRdfXml, AFileLargerThanTheParsersOneChunkLimitLoadsWhole) {
    // Hand-built RDF/XML with 60,000 descriptions, each with a 200-character comment, grows past
    // 12 MB, beyond the one-chunk limit noted above.
    std::string xml = "<rdf:RDF xmlns:rdf=\"" + RDF + "\" xmlns:rdfs=\"" + RDFS + "\">\n";
    const std::string comment(200, 'c');
    constexpr int things = 60'000;
    for (int i = 0; i < things; ++i) {
        xml += "<rdf:Description rdf:about=\"" + EX + std::to_string(i) + "\"><rdfs:comment>" +
               comment + "</rdfs:comment></rdf:Description>\n";
    }
    xml += "</rdf:RDF>\n";
    ASSERT_GT(xml.size(), 12'000'000u);
    const auto triples = reparse(xml);
    // Each description gives one rdfs:comment triple, and the last triple's subject shows the text
    // was read to its end.
    ASSERT_EQ(triples.size(), static_cast<std::size_t>(things));
    EXPECT_EQ(triples.back().subject, ex(std::to_string(things - 1)));
}

TEST(WriteRdfXml, EmptyGraphIsAnEmptyDocument) {
    // A graph with no namespaces and no triples still yields a root element, which reads back as
    // no triples.
    const auto xml = write_rdfxml(ParsedGraph{});
    EXPECT_THAT(xml, HasSubstr("<rdf:RDF"));
    EXPECT_TRUE(reparse(xml).empty());
}

} // namespace
} // namespace varnelo::rdf
