/*
 * Tests how RDF/XML ontologies become resource dictionaries. Table cases turn one owl element into
 * a ThingRecord of words, comments, relations and category; expected records are written as JSON
 * and read back through parse_resource_dictionary so they compare field by field. Other tests
 * cover the order and merging of several things, entities, repaired and refused input, limits
 * against crafted files, the serialised text and prefix map, the dictionary stem, and the files
 * that create_dictionary writes. Ontologies from the shared folder are checked by their class
 * counts only when they are present.
 */
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "resources/Base_Creation.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace varnelo {
namespace {

// Every conversion here is tagged with this name, so it is expected in source_name and at the head
// of error messages.
const std::string source = "Knowledge_Bases/t";

std::string ontology(std::string_view body) {
    return R"(<?xml version="1.0"?>
<rdf:RDF xml:base="http://x.org/o" xmlns="http://x.org/o#"
     xmlns:owl="http://www.w3.org/2002/07/owl#"
     xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
     xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"
     xmlns:skos="http://www.w3.org/2004/02/skos/core#"
     xmlns:RID="http://x.org/rid#"
     xmlns:NDF-RT="http://x.org/ndf#">
    )" + std::string(body) +
           "\n</rdf:RDF>\n";
}

ResourceDictionary convert(std::string_view body) {
    return convert_ontology(ontology(body), source);
}

// Keys come in the order d.things yields them, and tests compare that order with the order they
// expect from the conversion.
std::vector<std::string> keys(const ResourceDictionary& d) {
    std::vector<std::string> out;
    for (const auto& [key, record] : d.things) {
        out.push_back(key);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> entries(const PrefixMap& map) {
    return {map.begin(), map.end()};
}

// ---- One thing per case ---------------------------------------------------------------------

struct ThingCase {
    const char* name;
    const char* body;
    const char* key;
    // Reading this JSON through expected_record means the cases never spell out source_name or
    // empty lists.
    const char* expected; // the record as JSON; absent lists are empty
};

// Wraps the record as entry "x" of a dictionary with an empty PREFIX, so the real dictionary
// parser can read it, then sets source_name to source.
ThingRecord expected_record(const char* json) {
    auto r = parse_resource_dictionary(std::string(R"({"x": )") + json + R"(, "PREFIX": {}})",
                                       "expected record")
                 .things.at("x");
    r.source_name = source;
    return r;
}

// gtest prints a failing parameter through this, so the case shows by name instead of as raw
// bytes.
void PrintTo(const ThingCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadThing : public ::testing::TestWithParam<ThingCase> {};

TEST_P(ReadThing, GivesTheRecord) {
    const auto& c = GetParam();
    const auto d = convert(c.body);
    // Each case must produce exactly one thing, keyed as given.
    ASSERT_EQ(keys(d), std::vector<std::string>{c.key});
    EXPECT_EQ(d.things.at(c.key), expected_record(c.expected));
}

// Words run from the newest label back to the name after the last # or /. The same label in two
// languages stands once, yet an English preferred name equal to a label stands twice. Only the
// last line of a multi-line comment is kept, and escaped characters stay escaped. A subClassOf
// holding a restriction adds nothing. An NDF-RT:Synonym with xml:lang is skipped. rdf:type is kept
// for individuals but not for classes. rdf:ID gives the key "#Cell".
const ThingCase thing_cases[] = {
    {"SameLabelInEnglishAndFrenchOnce",
     R"(<owl:Class rdf:about="http://x.org/o#Cell">
        <rdfs:label xml:lang="en">living cell</rdfs:label>
        <rdfs:label xml:lang="fr">living cell</rdfs:label>
    </owl:Class>)",
     "http://x.org/o#Cell", R"({"words": ["living cell", "Cell"], "category": "Classes"})"},
    {"DifferentEnglishAndFrenchLabelsLaterFirst",
     R"(<owl:Class rdf:about="http://x.org/o#Cell">
        <rdfs:label xml:lang="en">cell</rdfs:label>
        <rdfs:label xml:lang="fr">cellule</rdfs:label>
    </owl:Class>)",
     "http://x.org/o#Cell", R"({"words": ["cellule", "cell", "Cell"], "category": "Classes"})"},
    {"EmptyTagTakesTheNameAfterTheHash", R"(<owl:Class rdf:about="http://x.org/o#Cell"/>)",
     "http://x.org/o#Cell", R"({"words": ["Cell"], "category": "Classes"})"},
    {"EmptyPairTakesTheNameAfterTheLastSlash",
     R"(<owl:Class rdf:about="http://x.org/o/Cell"></owl:Class>)", "http://x.org/o/Cell",
     R"({"words": ["Cell"], "category": "Classes"})"},
    {"AltLabelAfterLabelIsTheDisplayLabel",
     R"(<owl:Class rdf:about="http://x.org/o#Fruit">
        <rdfs:label>Apple</rdfs:label>
        <skos:altLabel>Malus</skos:altLabel>
    </owl:Class>)",
     "http://x.org/o#Fruit", R"({"words": ["Malus", "Apple", "Fruit"], "category": "Classes"})"},
    {"EnglishPreferredNameEqualToALabelStandsTwice",
     R"(<owl:Class rdf:about="http://x.org/o#Apple">
        <rdfs:label>apple</rdfs:label>
        <RID:Preferred_name xml:lang="en">apple</RID:Preferred_name>
        <RID:Preferred_name xml:lang="fr">pomme</RID:Preferred_name>
    </owl:Class>)",
     "http://x.org/o#Apple", R"({"words": ["apple", "apple", "Apple"], "category": "Classes"})"},
    {"CommentOverThreeLinesKeepsItsLastLine",
     R"(<owl:Class rdf:about="http://x.org/o#Cell">
        <rdfs:comment>The smallest unit
of life that can
replicate on its own.</rdfs:comment>
    </owl:Class>)",
     "http://x.org/o#Cell",
     R"({"words": ["Cell"], "comment": ["replicate on its own."], "category": "Classes"})"},
    {"MarkupCharactersStayEntityReferences",
     R"(<owl:Class rdf:about="http://x.org/o#Seasoning">
        <rdfs:label xml:lang="en">salt &amp; pepper</rdfs:label>
        <skos:prefLabel>a &gt; b &lt; c</skos:prefLabel>
    </owl:Class>)",
     "http://x.org/o#Seasoning",
     R"({"words": ["a &gt; b &lt; c", "salt &amp; pepper", "Seasoning"], "category": "Classes"})"},
    {"SubClassOfWithANestedRestrictionIsNotRead",
     R"(<owl:Class rdf:about="http://x.org/o#Nucleus">
        <rdfs:subClassOf rdf:resource="http://x.org/o#Organelle"/>
        <rdfs:subClassOf>
            <owl:Restriction>
                <owl:onProperty rdf:resource="http://x.org/o#partOf"/>
                <owl:someValuesFrom rdf:resource="http://x.org/o#Cell"/>
            </owl:Restriction>
        </rdfs:subClassOf>
    </owl:Class>)",
     "http://x.org/o#Nucleus",
     R"({"words": ["Nucleus"], "subclassof": ["http://x.org/o#Organelle"], "category": "Classes"})"},
    {"SynonymTagsOfDomainVocabularies",
     R"(<owl:Class rdf:about="http://x.org/o#Aspirin">
        <NDF-RT:Synonym>ASA</NDF-RT:Synonym>
        <NDF-RT:Synonym xml:lang="en">not read</NDF-RT:Synonym>
        <NDF-RT:Display_Name>aspirin tablet</NDF-RT:Display_Name>
        <NDF-RT:MeSH_Name>Aspirin</NDF-RT:MeSH_Name>
        <RID:Synonym xml:lang="en">acetylsalicylic acid</RID:Synonym>
        <skos:hiddenLabel>asprin</skos:hiddenLabel>
    </owl:Class>)",
     "http://x.org/o#Aspirin",
     R"({"words": ["asprin", "acetylsalicylic acid", "aspirin tablet", "ASA", "Aspirin"], "category": "Classes"})"},
    {"PropertyRelations",
     R"(<owl:ObjectProperty rdf:about="http://x.org/o#partOf">
        <rdfs:subPropertyOf rdf:resource="http://x.org/o#relatedTo"/>
        <owl:inverseOf rdf:resource="http://x.org/o#hasPart"/>
        <rdfs:domain rdf:resource="http://x.org/o#Component"/>
        <rdfs:range rdf:resource="http://x.org/o#Cell"/>
        <rdfs:range rdf:resource="http://x.org/o#Tissue"/>
        <rdfs:label>part of</rdfs:label>
    </owl:ObjectProperty>)",
     "http://x.org/o#partOf",
     R"({"words": ["part of", "partOf"], "subpropertyof": ["http://x.org/o#relatedTo"], "inverseof": ["http://x.org/o#hasPart"], "domain": ["http://x.org/o#Component"], "range": ["http://x.org/o#Cell", "http://x.org/o#Tissue"], "category": "Object Property"})"},
    {"CommentsAndDefinitionsInDocumentOrder",
     R"(<owl:DatatypeProperty rdf:about="http://x.org/o#mass">
        <skos:definition>Weight of a thing.</skos:definition>
        <rdfs:comment xml:lang="en">In grams.</rdfs:comment>
    </owl:DatatypeProperty>)",
     "http://x.org/o#mass",
     R"({"words": ["mass"], "comment": ["Weight of a thing.", "In grams."], "category": "Datatype Property"})"},
    {"IndividualKeepsItsTypes",
     R"(<owl:NamedIndividual rdf:about="http://x.org/o#dolly">
        <rdf:type rdf:resource="http://x.org/o#Sheep"/>
        <rdf:type rdf:resource="http://x.org/o#Clone"/>
    </owl:NamedIndividual>)",
     "http://x.org/o#dolly",
     R"({"words": ["dolly"], "types": ["http://x.org/o#Sheep", "http://x.org/o#Clone"], "category": "Named Individual"})"},
    {"ClassIgnoresRdfType",
     R"(<owl:Class rdf:about="http://x.org/o#Old">
        <rdf:type rdf:resource="http://x.org/o#Deprecated"/>
    </owl:Class>)",
     "http://x.org/o#Old", R"({"words": ["Old"], "category": "Classes"})"},
    {"EmptyAboutNamesTheDocumentItself",
     R"(<owl:Class rdf:about="">
        <rdfs:label>this ontology</rdfs:label>
    </owl:Class>)",
     "", R"({"words": ["this ontology", ""], "category": "Classes"})"},
    {"RdfIdIsKeyedAsARelativeFragment",
     R"(<owl:Class rdf:ID="Cell">
        <rdfs:subClassOf rdf:resource="#Thing"/>
    </owl:Class>)",
     "#Cell", R"({"words": ["Cell"], "subclassof": ["#Thing"], "category": "Classes"})"},
};

INSTANTIATE_TEST_SUITE_P(Rules, ReadThing, ::testing::ValuesIn(thing_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Several things -------------------------------------------------------------------------

TEST(ConvertOntology, GroupsInOrderAndAUriInTwoGroupsTakesItsLastRecordAtItsFirstPlace) {
    // Keys show the group order: object properties, datatype properties, classes, then
    // individuals. #B is placed among the classes, then its individual record replaces the class
    // one. So #B keeps its place between #A and #C but has the individual's category, and its
    // words lack the class label "bee".
    const auto d = convert(R"(
    <owl:Class rdf:about="#A"/>
    <owl:NamedIndividual rdf:about="#B"/>
    <owl:Class rdf:about="#B">
        <rdfs:label>bee</rdfs:label>
    </owl:Class>
    <owl:DatatypeProperty rdf:about="#d"/>
    <owl:ObjectProperty rdf:about="#p"/>
    <owl:Class rdf:about="#C"/>)");
    EXPECT_EQ(keys(d), (std::vector<std::string>{"#p", "#d", "#A", "#B", "#C"}));
    EXPECT_EQ(d.things.at("#B").category, "Named Individual");
    EXPECT_EQ(d.things.at("#B").words, std::vector<std::string>{"B"});
}

TEST(ConvertOntology, NestedNamedClassIsReadAndAnonymousExpressionsAreSkipped) {
    // The anonymous owl:Class and the rdf:Description members of its union give no keys. The named
    // #B inside subClassOf is read as a thing of its own.
    const auto d = convert(R"(
    <owl:Class rdf:about="#A">
        <owl:equivalentClass>
            <owl:Class>
                <owl:unionOf rdf:parseType="Collection">
                    <rdf:Description rdf:about="#X"/>
                    <rdf:Description rdf:about="#Y"/>
                </owl:unionOf>
            </owl:Class>
        </owl:equivalentClass>
        <rdfs:subClassOf>
            <owl:Class rdf:about="#B">
                <rdfs:subClassOf rdf:resource="#C"/>
            </owl:Class>
        </rdfs:subClassOf>
    </owl:Class>)");
    EXPECT_EQ(keys(d), (std::vector<std::string>{"#A", "#B"}));
    // The line inside the nested class counts for the enclosing class too.
    EXPECT_EQ(d.things.at("#A").subclassof, std::vector<std::string>{"#C"});
    EXPECT_EQ(d.things.at("#B").subclassof, std::vector<std::string>{"#C"});
}

// rdf:ID="Wine" and rdf:about="#Wine" give the same key. The second element adds its label ahead
// of the first, making vin, wine, Wine. The empty #Wine reference inside #RedWine adds nothing to
// it.
TEST(ConvertOntology, LaterElementsOfOneThingAddToItsRecord) {
    // The layout of hand-written ontologies: rdf:ID and rdf:about="#X" name one thing, and empty
    // references to it stand inside other classes.
    const auto d = convert(R"(
    <owl:Class rdf:ID="Wine">
        <rdfs:label>wine</rdfs:label>
        <rdfs:subClassOf rdf:resource="#Drink"/>
    </owl:Class>
    <owl:Class rdf:about="#RedWine">
        <owl:intersectionOf rdf:parseType="Collection">
            <owl:Class rdf:about="#Wine"/>
        </owl:intersectionOf>
    </owl:Class>
    <owl:Class rdf:about="#Wine">
        <rdfs:label>vin</rdfs:label>
    </owl:Class>)");
    EXPECT_EQ(keys(d), (std::vector<std::string>{"#Wine", "#RedWine"}));
    EXPECT_EQ(d.things.at("#Wine").words, (std::vector<std::string>{"vin", "wine", "Wine"}));
    EXPECT_EQ(d.things.at("#Wine").subclassof, std::vector<std::string>{"#Drink"});
}

TEST(ConvertOntology, NothingOfTheFourKindsGivesOnlyThePrefixMap) {
    // rdfs:Class and rdf:Description are not among the four kinds, so no thing is read. The root's
    // namespace declarations still fill the prefix map.
    const auto d = convert(R"(<rdfs:Class rdf:about="#Person"><rdfs:label>person</rdfs:label>
    </rdfs:Class><rdf:Description rdf:about="#Agent"/>)");
    EXPECT_TRUE(d.things.empty());
    EXPECT_FALSE(d.prefix.empty());
}

TEST(ConvertOntology, EntitiesAreExpandedInAttributes) {
    // The internal entity &o; must be expanded in rdf:about and rdf:resource, giving full URIs as
    // keys and in subclassof.
    const auto d = convert_ontology(R"(<?xml version="1.0"?>
<!DOCTYPE rdf:RDF [
    <!ENTITY o "http://x.org/o#">
]>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"
         xmlns:owl="http://www.w3.org/2002/07/owl#">
    <owl:Class rdf:about="&o;Cell">
        <rdfs:subClassOf rdf:resource="&o;Thing"/>
    </owl:Class>
</rdf:RDF>)",
                                    source);
    ASSERT_EQ(keys(d), std::vector<std::string>{"http://x.org/o#Cell"});
    EXPECT_EQ(d.things.at("http://x.org/o#Cell").subclassof,
              std::vector<std::string>{"http://x.org/o#Thing"});
}

TEST(ConvertOntology, ExternalEntitiesAreNeverRead) {
    testing::TempFolder folder;
    write_file_atomically(folder / "secret.txt", "SECRET");
    // The external entity points at a file written just before. Its reference must add nothing, so
    // the label stays "x" and SECRET never shows up in words.
    const auto d = convert_ontology(R"(<?xml version="1.0"?>
<!DOCTYPE rdf:RDF [
    <!ENTITY s SYSTEM "file://)" + (folder / "secret.txt").string() +
                                        R"(">
]>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"
         xmlns:owl="http://www.w3.org/2002/07/owl#">
    <owl:Class rdf:about="#Cell">
        <rdfs:label>x&s;</rdfs:label>
    </owl:Class>
</rdf:RDF>)",
                                    source);
    ASSERT_EQ(keys(d), std::vector<std::string>{"#Cell"});
    EXPECT_EQ(d.things.at("#Cell").words, (std::vector<std::string>{"x", "Cell"}));
}

TEST(ConvertOntology, MalformedXmlIsReadAsRepaired) {
    // The comment element is never closed, yet the parser's repair still reaches #A with its
    // label.
    const auto d = convert(R"(<owl:Ontology rdf:about=""><rdfs:comment>never closed
    </owl:Ontology>
    <owl:Class rdf:about="#A">
        <rdfs:label>a</rdfs:label>
    </owl:Class>)");
    ASSERT_EQ(keys(d), std::vector<std::string>{"#A"});
    EXPECT_EQ(d.things.at("#A").words, (std::vector<std::string>{"a", "A"}));
}

TEST(ConvertOntology, TextWithoutAnyElementIsRefusedNamingTheFile) {
    // Functional syntax, Manchester syntax and Turtle contain no XML element, so each must be
    // refused with a message that begins with the file name.
    for (const char* text : {"Prefix(:=<http://x.org/o#>)\nOntology(<http://x.org/o>\n"
                             "Declaration(Class(:Cell))\n)\n",
                             "Prefix: o: <http://x.org/o#>\nOntology: <http://x.org/o>\n",
                             "@prefix o: <http://x.org/o#> .\no:Cell a <http://x.org/C> .\n"}) {
        try {
            convert_ontology(text, source);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(source + ": not an RDF/XML document"),
                      std::string::npos)
                << e.what();
        }
    }
}

// A crafted file must fail at once, not after minutes of parsing; the limits sit far beyond any
// real ontology, which still converts at the edge.
struct HostileCase {
    const char* name;
    std::string text;
    const char* refusal; // nullptr: converts
    int line = 9;        // of the file, or of the entity that brings the element
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds count attributes named form plus an index: attributes(2, "a") gives ` a0="x" a1="x"`.
std::string attributes(int count, const char* form) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += ' ' + std::string(form) + std::to_string(i) + "=\"x\"";
    }
    return out;
}

// Opens depth rdf:Description elements and then closes them all. nested(2) gives two start tags
// followed by two end tags.
std::string nested(int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i) {
        out += "<rdf:Description>";
    }
    for (int i = 0; i < depth; ++i) {
        out += "</rdf:Description>";
    }
    return out;
}

// Swaps the prolog of text for a DOCTYPE that declares entity e as the given markup and keeps text
// from <rdf:RDF on. The entity is quoted with single quotes because its markup uses double quotes.
std::string declaring(std::string_view entity, std::string_view text) {
    return R"(<?xml version="1.0"?>
<!DOCTYPE rdf:RDF [<!ENTITY e ')" +
           std::string(entity) + R"('>]>
)" + std::string(text.substr(text.find("<rdf:RDF")));
}

std::vector<HostileCase> hostile_cases() {
    const auto many = "an element with more than 1000 attributes";
    const auto deep = "elements nested more than 200 deep";
    return {
        {"attributes", ontology("<owl:Class rdf:about=\"#A\"" + attributes(100'000, "a") + "/>"),
         many},
        {"namespaces",
         ontology("<owl:Class rdf:about=\"#A\"" + attributes(100'000, "xmlns:p") + "/>"), many},
        {"attributes_from_an_entity",
         declaring("<owl:Class rdf:about=\"#A\"" + attributes(1'001, "a") + "/>", ontology("&e;")),
         many, 1},
        {"nesting", ontology(nested(20'000)), deep},
        {"attributes_at_the_limit",
         ontology("<owl:Class rdf:about=\"#A\"" + attributes(999, "a") + "/>"), nullptr},
        {"nesting_at_the_limit", ontology(nested(199)), nullptr},
        {"equals_signs_in_a_comment", ontology("<!--" + std::string(20'000, '=') + "-->"), nullptr},
    };
}

class HostileOntology : public ::testing::TestWithParam<HostileCase> {};

// The whole message is fixed: source, the line, then the reason.
TEST_P(HostileOntology, IsRefusedEarlyNamingTheFileAndLine) {
    const auto& c = GetParam();
    if (c.refusal == nullptr) {
        EXPECT_NO_THROW(convert_ontology(c.text, source));
        return;
    }
    try {
        convert_ontology(c.text, source);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  source + ": refused at line " + std::to_string(c.line) + ": " + c.refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileOntology, ::testing::ValuesIn(hostile_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertOntology, ElementsThatAreNeverClosedAreStillRead) {
    // The first start tag lacks its ">": the parser drops it from its open elements without
    // closing it. The last element is cut off by the end of the file.
    const auto text = ontology(R"(<owl:Class rdf:about="#A"
        <rdfs:label>a</rdfs:label>
    </owl:Class>)");
    const auto d = convert_ontology(text, source);
    ASSERT_EQ(keys(d), std::vector<std::string>{"#A"});
    // #C is cut off by the end of the file and is still read, together with its label.
    const auto cut = convert(R"(<owl:Class rdf:about="#B"><rdfs:label>b</rdfs:label></owl:Class>
    <owl:Class rdf:about="#C">
        <rdfs:label>c</rdfs:label>)");
    ASSERT_EQ(keys(cut), (std::vector<std::string>{"#B", "#C"}));
    EXPECT_EQ(cut.things.at("#C").words, (std::vector<std::string>{"c", "C"}));
}

// When the root itself is an owl:Class, it is read as a thing, together with the named class
// nested in its subClassOf.
TEST(ConvertOntology, ARootThatIsAThingIsReadWhole) {
    const auto d = convert_ontology(R"(<?xml version="1.0"?>
<owl:Class rdf:about="#R" xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
    xmlns:owl="http://www.w3.org/2002/07/owl#" xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#">
    <rdfs:subClassOf rdf:resource="#Q"/>
    <rdfs:subClassOf><owl:Class rdf:about="#S"/></rdfs:subClassOf>
</owl:Class>)",
                                    source);
    ASSERT_EQ(keys(d), (std::vector<std::string>{"#R", "#S"}));
    EXPECT_EQ(d.things.at("#R").subclassof, std::vector<std::string>{"#Q"});
}

// The dictionary keeps its prefix map under "PREFIX": a thing of that URI was overwritten by it
// and still counted in the file name.
TEST(ConvertOntology, AThingNamedLikeThePrefixMapIsRefused) {
    // Exactly "PREFIX" is refused, whether it is the only thing or comes after another one and as
    // an individual.
    for (const char* things :
         {R"(<owl:Class rdf:about="PREFIX"/>)",
          R"(<owl:Class rdf:about="#A"/><owl:NamedIndividual rdf:about="PREFIX">
    <rdfs:label>p</rdfs:label>
</owl:NamedIndividual>)"}) {
        try {
            convert(things);
            ADD_FAILURE() << "accepted: " << things;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(source + ": a thing has the URI \"PREFIX\""),
                      std::string::npos)
                << e.what();
        }
    }
    // Only the exact URI collides with the key of the prefix map; "#PREFIX" converts.
    EXPECT_EQ(keys(convert(R"(<owl:Class rdf:about="#PREFIX"/>)")),
              std::vector<std::string>{"#PREFIX"});
}

// ---- Serialised text ------------------------------------------------------------------------

TEST(SerialisedText, IsTheFormTheRulesRead) {
    // The expected text shows the form: encoding dropped from the declaration, indentation
    // dropped, comments and escapes kept, an empty pair written as a self-closing tag, and
    // blank-only content shortened to one space. The xmlns declaration moves after the root's
    // other attributes.
    const auto text = serialised_text(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- before the root -->
<r xmlns:a="http://x.org/a#" a:k="v" b="1 &lt; 2 &amp; &quot;3&quot;">
    <a:empty/>
    <a:pair></a:pair>
    <a:blank>   </a:blank>
    <a:text>Tom &amp; Jerry &gt; cats
  second line</a:text><a:next c="x&#10;y"/>
    <!-- note -->
</r>
)",
                                      "t.xml");
    EXPECT_EQ(text, R"(<?xml version="1.0"?>
<!-- before the root -->
<r a:k="v" b="1 &lt; 2 &amp; &quot;3&quot;" xmlns:a="http://x.org/a#">
<a:empty/>
<a:pair/>
<a:blank> </a:blank>
<a:text>Tom &amp; Jerry &gt; cats
  second line</a:text><a:next c="x&#10;y"/>
<!-- note -->
</r>
)");
}

// ---- Prefix map -----------------------------------------------------------------------------

struct PrefixCase {
    const char* name;
    const char* document;
    std::vector<std::pair<std::string, std::string>> expected;
};

void PrintTo(const PrefixCase& c, std::ostream* out) {
    *out << c.name;
}

class PrefixMapOf : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(PrefixMapOf, RootStartTag) {
    const auto& c = GetParam();
    // The prefix map is read from the serialised text, which is where its rules apply.
    EXPECT_EQ(entries(prefix_map(serialised_text(c.document, "t.xml"))), c.expected);
}

const PrefixCase prefix_cases[] = {
    {"BaseAndDefaultNamespaceFirstKeepEveryDeclaration",
     R"(<?xml version="1.0"?>
<rdf:RDF xmlns="http://x.org/o#" xml:base="http://x.org/o"
     xmlns:owl="http://www.w3.org/2002/07/owl#"
     xmlns:xml="http://www.w3.org/XML/1998/namespace"
     xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
    <owl:Class rdf:about="#A"/>
</rdf:RDF>)",
     {{"www.w3.org/2002/07/owl#", "owl"},
      {"www.w3.org/XML/1998/namespace", "xml"},
      {"www.w3.org/1999/02/22-rdf-syntax-ns#", "rdf"}}},
    {"EmptyRootKeepsItsLastDeclaration",
     R"(<rdf:RDF xml:base="http://x.org/o" xmlns="http://x.org/o#"
     xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"/>)",
     {{"www.w3.org/1999/02/22-rdf-syntax-ns#", "rdf"}}},
    {"DefaultNamespaceAfterTheFirstTwoIsSkipped",
     R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
     xmlns:owl="http://www.w3.org/2002/07/owl#" xmlns="http://x.org/o#"
     xmlns:skos="http://www.w3.org/2004/02/skos/core#" xmlns:u="urn:x:y">
</rdf:RDF>)",
     {{"www.w3.org/2004/02/skos/core#", "skos"}, {"urn:x:y", "u"}}},
    {"CommentBeforeTheRootGivesNoDeclaration",
     R"(<!-- Made by hand, version 2 -->
<rdf:RDF xml:base="http://x.org/o" xmlns="http://x.org/o#"
     xmlns:owl="http://www.w3.org/2002/07/owl#"/>)",
     {}},
    {"DoctypeBeforeTheRootGivesNoDeclaration",
     R"(<!DOCTYPE rdf:RDF [ <!ENTITY o "http://x.org/o#"> ]>
<rdf:RDF xml:base="http://x.org/o" xmlns="http://x.org/o#"
     xmlns:owl="http://www.w3.org/2002/07/owl#"/>)",
     {}},
    {"LaterDeclarationOfTheSameKeyWins",
     R"(<rdf:RDF xml:base="http://x.org/o" xmlns="http://x.org/o#"
     xmlns:a="http://x.org/n#" xmlns:b="https://x.org/n#"/>)",
     {{"x.org/n#", "b"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PrefixMapOf, ::testing::ValuesIn(prefix_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A comment before the root gives an empty prefix map, as the prefix cases show, but the things
// are still converted.
TEST(ConvertOntology, CommentBeforeTheRootStillConverts) {
    const auto d = convert_ontology(R"(<?xml version="1.0"?>
<!-- The ontology of cells -->
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:owl="http://www.w3.org/2002/07/owl#">
    <owl:Class rdf:about="#Cell"/>
</rdf:RDF>)",
                                    source);
    EXPECT_EQ(keys(d), std::vector<std::string>{"#Cell"});
}

// ---- Stem -----------------------------------------------------------------------------------

TEST(DictionaryStem, CutsTheFolderAndTheLastExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"Knowledge_Bases/my.onto", "my"},      {"Knowledge_Bases/pizza", "pizza"},
        {"Knowledge_Bases/a.b.owl", "a.b"},     {"Knowledge_Bases\\onto.xml", "onto"},
        {"Knowledge_Bases/.hidden", ".hidden"}, {"Knowledge_Bases/.hidden.owl", ".hidden"},
    };
    for (const auto& [base_name, stem] : cases) {
        EXPECT_EQ(dictionary_stem(base_name), stem) << base_name;
    }
}

TEST(DictionaryStem, RefusesANameOutsideDictionaries) {
    // A subfolder, a parent step in either separator, and an absolute path are all refused by
    // throwing.
    for (const char* base_name : {"Knowledge_Bases/sub/pizza.owl", "../pizza.owl", "/tmp/pizza.owl",
                                  "Knowledge_Bases\\..\\x.owl"}) {
        EXPECT_THROW(dictionary_stem(base_name), std::runtime_error) << base_name;
    }
}

// ---- Files ----------------------------------------------------------------------------------

class CreateDictionary : public ::testing::Test {
protected:
    // Each test gets its own working folder with Knowledge_Bases ready. progress collects what
    // create_dictionary reports.
    CreateDictionary() { std::filesystem::create_directories("Knowledge_Bases"); }
    static void store(const std::string& name, const std::string& text) {
        write_file_atomically(std::filesystem::path("Knowledge_Bases") / name, text);
    }
    // A conversion that fails may never have created Dictionaries, and that counts as no
    // dictionaries at all.
    static std::vector<std::string> dictionaries() {
        if (!std::filesystem::exists("Dictionaries")) {
            return {};
        }
        return list_folder("Dictionaries");
    }
    testing::TempFolder workdir{true};
    std::ostringstream progress;
};

// The file is named "stem (count).json". Progress gives the count and then the base name, each on
// its own line: 9, then Knowledge_Bases/garden.owl.
TEST_F(CreateDictionary, GoldenDictionaryByteForByte) {
    store("garden.owl", read_file(VARNELO_FIXTURES "/convert/garden.owl"));
    const auto written = create_dictionary("Knowledge_Bases/garden.owl", progress);
    EXPECT_EQ(written.file_name, "garden (9).json");
    EXPECT_EQ(written.things, 9u);
    EXPECT_EQ(read_file("Dictionaries/garden (9).json"),
              read_file(VARNELO_FIXTURES "/convert/garden (9).json"));
    EXPECT_EQ(progress.str(), "9\nKnowledge_Bases/garden.owl\n");
}

// The sample workspace must hold exactly the dictionary that this conversion writes, byte for
// byte.
TEST_F(CreateDictionary, SampleWorkspaceDictionaryIsWhatTheConversionWrites) {
    const std::filesystem::path workspace = VARNELO_FIXTURES "/../../workspace";
    store("cell_biology", read_file(workspace / "Knowledge_Bases/cell_biology"));
    const auto written = create_dictionary("Knowledge_Bases/cell_biology", progress);
    EXPECT_EQ(read_file("Dictionaries" / std::filesystem::path(written.file_name)),
              read_file(workspace / "Dictionaries" / written.file_name));
    EXPECT_EQ(list_folder(workspace / "Dictionaries"), std::vector<std::string>{written.file_name});
}

TEST_F(CreateDictionary, TriesThePathWithoutAndWithXml) {
    struct Case {
        const char* stored;
        const char* asked;
        const char* file_name;
    };
    // The stored name and the asked name differ by .xml in both directions, and the file must be
    // found either way. source_name keeps the asked name. The stem of my.onto is my.
    const Case cases[] = {
        {"onto", "Knowledge_Bases/onto.xml", "onto (1).json"},
        {"conv.xml", "Knowledge_Bases/conv", "conv (1).json"},
        {"my.onto", "Knowledge_Bases/my.onto", "my (1).json"},
    };
    for (const auto& c : cases) {
        store(c.stored, ontology(R"(<owl:Class rdf:about="#A"/>)"));
        const auto written = create_dictionary(c.asked, progress);
        EXPECT_EQ(written.file_name, c.file_name);
        const auto d =
            read_resource_dictionary("Dictionaries" / std::filesystem::path(c.file_name));
        EXPECT_EQ(d.things.at("#A").source_name, c.asked);
    }
}

// The message names the file and each other path tried once.
TEST_F(CreateDictionary, UnreadableFileFailsNamingItAndWritesNothing) {
    // \xe9 follows 21 bytes of declaration, 3 of <r> and 3 of caf, so it sits at offset 27, the
    // one the message reports.
    store("latin1", "<?xml version=\"1.0\"?><r>caf\xe9</r>");
    store("latin1.xml", "<?xml version=\"1.0\"?><r>caf\xe9</r>");
    // A .xml name was also tried without .xml and with a second .xml. A name without .xml was
    // tried only with it added.
    const std::pair<const char*, const char*> cases[] = {
        {"Knowledge_Bases/missing", "(also tried Knowledge_Bases/missing.xml)"},
        {"Knowledge_Bases/latin1",
         "Knowledge_Bases/latin1: not UTF-8 text (invalid byte at offset 27) (also tried "
         "Knowledge_Bases/latin1.xml)"},
        {"Knowledge_Bases/latin1.xml",
         "Knowledge_Bases/latin1.xml: not UTF-8 text (invalid byte at offset 27) (also tried "
         "Knowledge_Bases/latin1 and Knowledge_Bases/latin1.xml.xml)"},
    };
    for (const auto& [base_name, message] : cases) {
        try {
            create_dictionary(base_name, progress);
            ADD_FAILURE() << "converted " << base_name;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(base_name), std::string::npos) << e.what();
            EXPECT_TRUE(std::string(e.what()).ends_with(message)) << e.what();
        }
    }
    EXPECT_TRUE(dictionaries().empty());
    // A failed conversion reports nothing to progress.
    EXPECT_EQ(progress.str(), "");
}

// The thing count is part of the name, so converting again after a second class was added writes
// cells (2).json and leaves cells (1).json in place.
TEST_F(CreateDictionary, ChangedThingCountLeavesTheOldDictionaryBeside) {
    store("cells", ontology(R"(<owl:Class rdf:about="#A"/>)"));
    create_dictionary("Knowledge_Bases/cells", progress);
    store("cells", ontology(R"(<owl:Class rdf:about="#A"/><owl:Class rdf:about="#B"/>)"));
    create_dictionary("Knowledge_Bases/cells", progress);
    auto names = dictionaries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cells (1).json", "cells (2).json"}));
}

// With no things the name carries (0), and the file opens with the PREFIX key at a four-space
// indent.
TEST_F(CreateDictionary, NothingOfTheFourKindsWritesACountOfZero) {
    store("empty.rdf", ontology(""));
    EXPECT_EQ(create_dictionary("Knowledge_Bases/empty.rdf", progress).file_name, "empty (0).json");
    EXPECT_EQ(read_file("Dictionaries/empty (0).json").rfind("{\n    \"PREFIX\": {", 0), 0u);
}

// ---- Real ontologies ------------------------------------------------------------------------

struct RealOntology {
    const char* file;
    // Distinct URIs of owl:Class elements (rdf:ID as "#X") that are not also written as
    // owl:NamedIndividual, counted with another XML reader.
    std::size_t classes;
};

void PrintTo(const RealOntology& c, std::ostream* out) {
    *out << c.file;
}

class RealOntologies : public CreateDictionary,
                       public ::testing::WithParamInterface<RealOntology> {};

const std::filesystem::path shared_ontologies = VARNELO_SHARED "/ontologies";

// Skips when the shared ontology is absent. Otherwise it checks the count of Classes records
// against the expected count, and that every record has a non-empty URI and at least one word.
TEST_P(RealOntologies, ConvertWithTheirNamedClasses) {
    const auto& c = GetParam();
    if (!std::filesystem::exists(shared_ontologies / c.file)) {
        GTEST_SKIP() << "shared ontologies are absent: " << shared_ontologies;
    }
    store(c.file, read_file(shared_ontologies / c.file));
    const auto written = create_dictionary(std::string("Knowledge_Bases/") + c.file, progress);
    const auto d =
        read_resource_dictionary("Dictionaries" / std::filesystem::path(written.file_name));
    const auto classes = std::count_if(d.things.begin(), d.things.end(), [](const auto& entry) {
        return entry.second.category == category_class;
    });
    EXPECT_EQ(static_cast<std::size_t>(classes), c.classes);
    for (const auto& [uri, record] : d.things) {
        ASSERT_FALSE(uri.empty());
        ASSERT_FALSE(record.words.empty()) << uri;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shared, RealOntologies,
    ::testing::Values(RealOntology{"pizza.owl", 99}, RealOntology{"pizza-owlcs-head-v1.5.owl", 99},
                      RealOntology{"wine.rdf", 74},
                      RealOntology{"wine-malformed-unclosed-comment.rdf", 74},
                      RealOntology{"foaf-2004-index.rdf", 0}, RealOntology{"foaf-0.99.rdf", 5},
                      RealOntology{"skos.rdf", 2}, RealOntology{"dcterms-2012-06-14.rdf", 0},
                      RealOntology{"prov-o.owl", 30}, RealOntology{"time.rdf", 18},
                      RealOntology{"eco-basic.owl", 2084},
                      RealOntology{"cl-blood_and_immune_upper_slim.owl", 1079},
                      RealOntology{"eco-go_import.owl", 546}),
    [](const auto& info) {
        // Each character that is not a letter or digit becomes '_', so "pizza.owl" is named
        // pizza_owl.
        std::string name = info.param.file;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST_F(CreateDictionary, OtherOwlSyntaxesAreRefusedAndNothingIsWritten) {
    // Both files use other OWL syntaxes, so each must throw, and no dictionary may be written.
    // GTEST_SKIP ends the whole test at the first missing file.
    for (const char* file :
         {"cl-general_cell_types_upper_slim-functional.owl", "eco-idranges-manchester.owl"}) {
        if (!std::filesystem::exists(shared_ontologies / file)) {
            GTEST_SKIP() << "shared ontologies are absent: " << shared_ontologies;
        }
        store(file, read_file(shared_ontologies / file));
        EXPECT_THROW(create_dictionary(std::string("Knowledge_Bases/") + file, progress),
                     std::runtime_error);
    }
    EXPECT_TRUE(dictionaries().empty());
}

} // namespace
} // namespace varnelo
