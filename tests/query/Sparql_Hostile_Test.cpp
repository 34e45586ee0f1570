#include "query/Rdf_IO.hpp"
#include "query/Sparql_Engine.hpp"
#include "query/Sparql_Store.hpp"

#include <gtest/gtest.h>

namespace {

using namespace varnelo;

// The fixture path is built from the VARNELO_FIXTURES macro, so the build must define it.
const std::filesystem::path family = std::filesystem::path(VARNELO_FIXTURES) / "query/family.rdf";

// Parses the fixture again on each call, so each test gets its own Dataset and an update in one
// test cannot change another test.
sparql::Dataset load_family() {
    return sparql::Dataset(rdf::parse_rdf_file(family, rdf::Syntax::RdfXml));
}

// Reserves the final length first, so the loop never reallocates; repeat("+1", 3) gives "+1+1+1".
std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// Builds a sum of n ones whose value is n: ones(3) is "1" + "+1+1", which is "1+1+1" and evaluates
// to 3.
std::string ones(int n) {
    return "1" + repeat("+1", n - 1);
}

// Each of these once recursed once per level in the parser or the evaluator until the stack
// ran out; past the nesting limit they are refused as syntax errors.
TEST(SparqlHostile, DeepNestingAndLongChainsAreRefused) {
    // Each case has a label for failure messages and a text that nests far past 500 levels;
    // ones(1500), for example, holds 1,499 additions.
    const struct {
        const char* shape;
        std::string text;
    } cases[] = {
        {"chain of +", "SELECT (" + ones(1500) + " AS ?x) WHERE {}"},
        {"chain of ||", "ASK { FILTER(" + repeat("true || ", 2000) + "true) }"},
        {"chain of !", "ASK { FILTER(" + repeat("!", 2000) + "true) }"},
        {"parentheses", "ASK { FILTER(" + repeat("(", 2000) + "1" + repeat(")", 2000) + ") }"},
        {"groups", "ASK " + repeat("{", 10000) + repeat("}", 10000)},
        {"run of OPTIONAL", "ASK { " + repeat("OPTIONAL { ?s ?p ?o } ", 10000) + "}"},
        {"run of UNION", "ASK { {} " + repeat("UNION {} ", 10000) + "}"},
        {"run of FILTER", "ASK { " + repeat("FILTER(true) ", 10000) + "}"},
        {"nested EXISTS", "ASK { " + repeat("FILTER EXISTS { ", 5000) + repeat("}", 5000) + "}"},
        {"subqueries", "ASK " + repeat("{ SELECT * WHERE ", 5000) + "{}" + repeat("}", 5000)},
        {"blank nodes", "ASK { ?s ?p " + repeat("[ ?p ", 10000) + "1" + repeat("]", 10000) + "}"},
        {"collections", "ASK { ?s ?p " + repeat("(", 10000) + repeat(")", 10000) + "}"},
        {"path groups",
         "ASK { ?s " + repeat("(", 10000) + "rdf:type" + repeat(")*", 10000) + " ?o }"},
        {"path sequence", "ASK { ?s rdf:type" + repeat("/rdf:type", 10000) + " ?o }"},
    };
    // parse_form only parses. It takes the dataset's prefixes so that prefixed names such as
    // rdf:type in the path cases resolve, and a refusal comes from nesting depth, not from an
    // unknown prefix.
    const auto data = load_family();
    for (const auto& c : cases) {
        try {
            sparql::parse_form(c.text, data.prefixes());
            // ADD_FAILURE records the failure and goes on, so a case that is accepted does not
            // hide the result of the cases after it.
            ADD_FAILURE() << c.shape << ": accepted";
        } catch (const sparql::SyntaxError& e) {
            // Requiring the depth message separates a refusal for nesting from any other syntax
            // error a malformed case might raise.
            EXPECT_NE(std::string(e.what()).find("nests more than 500 levels"), std::string::npos)
                << c.shape << ": " << e.what();
        }
    }
}

// Depths well under 500 still evaluate: 400 additions, 400 nested groups and 50 OPTIONAL blocks.
TEST(SparqlHostile, NestingWithinTheLimitIsEvaluated) {
    auto data = load_family();
    auto r = sparql::execute_query(data, "SELECT (" + ones(400) + " AS ?x) WHERE {}");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(sparql::cell_text(r.rows[0][0]), "400");

    r = sparql::execute_query(data, "SELECT * WHERE " + repeat("{", 400) + " ?s fam:age ?a " +
                                        repeat("}", 400));
    // The fixture has one match for ?s fam:age ?a, so 400 groups around that pattern must still
    // give exactly that one row.
    EXPECT_EQ(r.rows.size(), 1u);
    r = sparql::execute_query(data, "SELECT ?a WHERE { ?s fam:age ?a " +
                                        repeat("OPTIONAL { ?s ?p ?o } ", 50) + "}");
    // OPTIONAL never removes a row of the required part, so the fam:age row survives all 50
    // blocks.
    EXPECT_FALSE(r.rows.empty());
}

// Tens of millions of expression evaluations over little data: without a limit inside the
// evaluator a local query like it ran for minutes.
TEST(SparqlHostile, ALocalQueryStopsAtItsTimeLimit) {
    // Builds " 1 2 ... 300" for the three VALUES blocks.
    std::string numbers;
    for (int i = 1; i <= 300; ++i) {
        numbers += ' ';
        numbers += std::to_string(i);
    }
    // 300 × 300 = 90,000 pairs of ?a and ?b, each checking NOT EXISTS over 300 values of ?c, gives
    // 27,000,000 filter evaluations. ?a * ?b is at most 90,000 and ?c * 1000003 is at least
    // 1,000,003, so the equation never holds and every inner row is tried.
    const std::string text = "SELECT (COUNT(*) AS ?n) WHERE { VALUES ?a {" + numbers +
                             "} VALUES ?b {" + numbers + "} FILTER NOT EXISTS { VALUES ?c {" +
                             numbers + "} FILTER(?a * ?b = ?c * 1000003) } }";
    const auto data = load_family();
    sparql::Options options;
    options.time_limit_seconds = 1;
    try {
        sparql::execute_query(data, text, options);
        // A machine fast enough to finish within one second would fail this test, because the
        // limit could not be shown.
        FAIL() << "the query ended within its time limit; it must take longer to show the limit";
    } catch (const sparql::QueryTimeout& e) {
        EXPECT_NE(std::string(e.what()).find("time limit of 1 s"), std::string::npos) << e.what();
    }
}

// A basic graph pattern stops at OFFSET + LIMIT solutions (the cross product of three patterns
// over pizza.owl once took 4 GB first); the rows are those the whole evaluation gives.
TEST(SparqlHostile, LimitStopsABasicGraphPatternWithTheSameRows) {
    const auto data = load_family();
    // The three patterns share no variable, so the result is the cross product of all triples with
    // themselves three times.
    const std::string cross = "SELECT * WHERE { ?a ?b ?c . ?d ?e ?f . ?g ?h ?i }";
    const auto all = sparql::execute_query(data, cross);
    // The fixture holds 11 triples, so the full product has 11³ = 1,331 rows.
    ASSERT_EQ(all.rows.size(), 11u * 11u * 11u);
    auto r = sparql::execute_query(data, cross + " LIMIT 5 OFFSET 2");
    // OFFSET 2 LIMIT 5 must give rows 2 to 6 of the unlimited result in the same order, so
    // stopping early must not change the order in which solutions are produced.
    EXPECT_EQ(r.rows, decltype(r.rows)(all.rows.begin() + 2, all.rows.begin() + 7));
    // What LIMIT does not decide alone still sees every solution.
    r = sparql::execute_query(data,
                              "SELECT (COUNT(*) AS ?n) WHERE { ?a ?b ?c . ?d ?e ?f } LIMIT 1");
    ASSERT_EQ(r.rows.size(), 1u);
    // COUNT reads the whole two-pattern product, 11 × 11 = 121 rows, even though LIMIT 1 keeps
    // only the one aggregate row.
    EXPECT_EQ(sparql::cell_text(r.rows[0][0]), "121");
    // DISTINCT merges repeated ?b values, so stopping after 100 raw solutions could miss
    // predicates; the count must equal the plain DISTINCT query.
    r = sparql::execute_query(data, "SELECT DISTINCT ?b WHERE { ?a ?b ?c . ?d ?e ?f } LIMIT 100");
    EXPECT_EQ(r.rows.size(),
              sparql::execute_query(data, "SELECT DISTINCT ?b { ?a ?b ?c }").rows.size());
}

// A cast out of range once wrapped to the least integer, whose ABS stayed negative.
TEST(SparqlHostile, IntegersOutOfRangeAreErrorsNotWrappedValues) {
    const struct {
        const char* expression;
        const char* value; // empty: unbound
    } cases[] = {
        {"xsd:integer(1e300)", ""},
        {"xsd:integer(9.9e18)", ""},
        {"xsd:integer(-9.3e18)", ""},
        {"xsd:int(\"99999999999999999999\")", ""},
        {"xsd:integer(9.2e18)", "9200000000000000000"},
        {"xsd:integer(-12.7)", "-12"},
        {"ABS(-9223372036854775807 - 1)", "9223372036854775808.0"},
        {"ABS(-5)", "5"},
    };
    const auto data = load_family();
    // The 64-bit signed range is about ±9.22e18. So 9.9e18, -9.3e18 and a 20-digit int leave ?x
    // unbound, while 9.2e18 fits and -12.7 truncates toward zero to -12. The absolute value of the
    // least integer, 9223372036854775808, does not fit and comes back as a decimal.
    for (const auto& c : cases) {
        auto r = sparql::execute_query(data,
                                       std::string("SELECT (") + c.expression + " AS ?x) WHERE {}");
        ASSERT_EQ(r.rows.size(), 1u) << c.expression;
        EXPECT_EQ(sparql::cell_text(r.rows[0][0]), c.value) << c.expression;
    }
}

// "a" with each "a" replaced by 1,024 of them, `times` times over.
std::string kilo_fold(const std::string& text, char c, int times) {
    // Each pass wraps the expression in a REPLACE that turns every c into 1,024 of them. A
    // one-character string reaches 1,024^times characters: two passes give 1,048,576, and three
    // would give 1,073,741,824.
    const std::string one(1, c);
    const std::string kilo(1024, c);
    std::string out = text;
    for (int i = 0; i < times; ++i) {
        out = "REPLACE(" + out + ", \"" + one + "\", \"" + kilo + "\")";
    }
    return out;
}

// Nested string functions multiply lengths: a short chain of REPLACE calls once grew toward a
// gigabyte and ran for minutes. Past 64 MB the query ends with a message naming the function.
TEST(SparqlHostile, StringsAQueryBuildsAreCapped) {
    // Both helpers evaluate to 1,048,576 characters, mega_a of 'a' and mega_blank of spaces.
    const auto mega_a = kilo_fold("\"a\"", 'a', 2);
    const auto mega_blank = kilo_fold("\" \"", ' ', 2);
    const struct {
        std::string expression;
        const char* says; // empty: evaluated
    } cases[] = {
        {"STRLEN(" + mega_a + ")", ""},
        {kilo_fold("\"a\"", 'a', 3), "REPLACE would build a string of more than 64 MB"},
        {"CONCAT(" + repeat("?m, ", 64) + "?m)", "CONCAT would build a string of more than 64 MB"},
        {"ENCODE_FOR_URI(CONCAT(" + repeat(mega_blank + ", ", 22) + mega_blank + "))",
         "ENCODE_FOR_URI would build a string of more than 64 MB"},
    };
    // STRLEN of 1 MiB evaluates. A third REPLACE would reach 1 GiB. CONCAT of 65 copies of ?m
    // gives 68,157,440 characters, past 64 × 1,048,576 = 67,108,864. The 23 blank MiB stay under
    // that cap inside CONCAT, but percent-encoding turns each space into three characters, about
    // 69 MiB.
    const auto data = load_family();
    for (const auto& c : cases) {
        const auto text =
            "SELECT (" + c.expression + " AS ?x) WHERE { BIND(" + mega_a + " AS ?m) }";
        try {
            const auto r = sparql::execute_query(data, text);
            ASSERT_EQ(r.rows.size(), 1u);
            // Only the STRLEN case is meant to evaluate, so its length is the only expected cell.
            EXPECT_EQ(sparql::cell_text(r.rows[0][0]), "1048576");
            EXPECT_STREQ(c.says, "") << "evaluated";
        } catch (const sparql::QueryTooLarge& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            // A refusal counts only for a case that names a message; otherwise the test catches an
            // evaluation that should have succeeded.
            EXPECT_STRNE(c.says, "") << e.what();
        }
    }
}

// Each message must quote the part that was wrong. A LIMIT or OFFSET too large for a number, a bad
// or truncated %-escape, a %00 byte in a file path, a device and a directory all count. A FROM IRI
// is checked like a LOAD target.
TEST(SparqlHostile, MessagesNameWhatWasWrong) {
    auto data = load_family();
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"SELECT * WHERE { ?s ?p ?o } LIMIT 99999999999999999999", "LIMIT 99999999999999999999"},
        {"SELECT * WHERE { ?s ?p ?o } OFFSET 99999999999999999999", "OFFSET 99999999999999999999"},
        {"LOAD <file:///x/%zz>", "\"%zz\" is not a %-escape"},
        {"LOAD <file:///x/a%2>", "\"%2\" is not a %-escape"},
        {"LOAD <file:///etc/hostname%00.rdf>", "%00"},
        {"LOAD <file:///dev/zero>", "/dev/zero is not a regular file"},
        {"LOAD <file://" + std::filesystem::temp_directory_path().string() + ">",
         "is not a regular file"},
        {"SELECT * FROM <file:///dev/zero> WHERE { ?s ?p ?o }", "is not a regular file"},
    };
    for (const auto& c : cases) {
        try {
            // parse_form decides whether the text is an update or a query, so each goes to its
            // matching executor, and one catch of std::runtime_error covers any stage that refuses
            // it.
            if (sparql::parse_form(c.text, data.prefixes()) == sparql::Form::Update) {
                sparql::execute_update(data, c.text);
            } else {
                sparql::execute_query(data, c.text);
            }
            ADD_FAILURE() << c.text << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.text << ": " << e.what();
        }
    }
}

std::string rdfxml_with(const std::string& doctype, const std::string& lang_attribute) {
    return "<?xml version=\"1.0\"?>\n" + doctype +
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
           "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\">\n"
           "  <rdf:Description rdf:about=\"http://e/a\">\n"
           "    <rdfs:label" +
           lang_attribute + ">a</rdfs:label>\n  </rdf:Description>\n</rdf:RDF>\n";
}

// raptor keeps a language tag's length in one byte and overran a heap buffer past it.
TEST(RdfReadHostile, LanguageTagsTooLongForTheLibraryAreRefused) {
    // 300 characters is past 255, the most that one byte can count.
    const std::string tag300(300, 'a');
    const struct {
        const char* shape;
        std::string text;
        rdf::Syntax syntax;
    } cases[] = {
        {"attribute", rdfxml_with("", " xml:lang = '" + tag300 + "'"), rdf::Syntax::RdfXml},
        {"DTD default",
         rdfxml_with(
             "<!DOCTYPE rdf:RDF [<!ATTLIST rdfs:label xml:lang CDATA \"" + tag300 + "\">]>\n", ""),
         rdf::Syntax::RdfXml},
        {"entity",
         rdfxml_with("<!DOCTYPE rdf:RDF [<!ENTITY t \"" + tag300 + "\">]>\n", " xml:lang=\"&t;\""),
         rdf::Syntax::RdfXml},
        {"Turtle", "<http://e/a> <http://e/p> \"a\"@" + tag300 + " .\n", rdf::Syntax::Turtle},
    };
    for (const auto& c : cases) {
        try {
            rdf::parse_rdf_text(c.text, c.syntax, "http://e/");
            ADD_FAILURE() << c.shape << ": read";
        } catch (const rdf::ParseError& e) {
            EXPECT_NE(std::string(e.what()).find("language tag"), std::string::npos)
                << c.shape << ": " << e.what();
        }
    }
    // 255 characters, the most one byte holds, must be accepted and reach the triple unchanged.
    const std::string tag255(255, 'a');
    auto g = rdf::parse_rdf_text(rdfxml_with("", " xml:lang=\"" + tag255 + "\""),
                                 rdf::Syntax::RdfXml, "http://e/");
    ASSERT_EQ(g.triples.size(), 1u);
    EXPECT_EQ(g.triples[0].object.language, tag255);
    // Prose that mentions the attribute is no tag.
    g = rdf::parse_rdf_text(rdfxml_with("", "") + "<!-- xml:lang's value, '" + tag300 + "' -->",
                            rdf::Syntax::RdfXml, "http://e/");
    // A comment after the root element adds no triple, so the one label remains.
    EXPECT_EQ(g.triples.size(), 1u);
}

// Found by fuzzing: the library leaks the IRI it read before the "{" (a graph, which Turtle has
// not); the document is still refused, naming the line.
TEST(RdfReadHostile, TurtleWithAGraphAfterAPrefixIsRefused) {
    const std::string text = "# URe\n# ba06/e\n\n@prefix : <http://wwwald#>  .\n\n"
                             "@prefix : <http://wwwald#> { .ca";
    try {
        rdf::parse_rdf_text(text, rdf::Syntax::Turtle, "http://e/");
        FAIL() << "read";
    } catch (const rdf::ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("line 6"), std::string::npos) << e.what();
    }
}

// A file of a few kilobytes whose entities expand to gigabytes once took all memory.
TEST(RdfReadHostile, EntitiesThatExpandFarBeyondTheFileAreRefused) {
    // Declares an entity e with the given text and pastes labels into the single Description.
    const auto document = [](const std::string& entity, const std::string& labels) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE rdf:RDF [<!ENTITY e \"" + entity +
               "\">]>\n"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
               "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\">\n"
               "  <rdf:Description rdf:about=\"http://e/a\">" +
               labels + "</rdf:Description>\n</rdf:RDF>\n";
    };
    try {
        // A 10,000-character entity used three times in each of 3,000 labels expands to 90,000,000
        // characters from about 112,000 characters of text.
        rdf::parse_rdf_text(
            document(std::string(10000, 'x'), repeat("<rdfs:label>&e;&e;&e;</rdfs:label>", 3000)),
            rdf::Syntax::RdfXml, "http://e/");
        FAIL() << "an entity bomb was read";
    } catch (const rdf::ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("entities expand"), std::string::npos) << e.what();
    }
    // Entities as ontology editors use them, for namespaces, read as before.
    auto g = rdf::parse_rdf_text(document("http://e/", "<rdfs:seeAlso rdf:resource=\"&e;b\"/>"),
                                 rdf::Syntax::RdfXml, "http://e/");
    ASSERT_EQ(g.triples.size(), 1u);
    EXPECT_EQ(g.triples[0].object.value, "http://e/b");
}

// Twenty thousand nested elements in a megabyte took raptor a minute; an element with a hundred
// thousand attributes was as slow. Both are refused before raptor starts, while what only looks
// like markup (quoted values, comments, CDATA) is not counted.
TEST(RdfReadHostile, NestingAndAttributesFarBeyondAnyOntologyAreRefused) {
    const auto document = [](const std::string& body) {
        return "<?xml version=\"1.0\"?>\n"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
               "         xmlns:e=\"http://e/\">\n" +
               body + "\n</rdf:RDF>\n";
    };
    // nested(n) opens 2n elements inside rdf:RDF. nested(501) opens 1,002, past the limit of
    // 1,000, and nested(499) opens 998.
    const auto nested = [](int n) {
        return repeat("<rdf:Description rdf:about=\"http://e/a\"><e:p>", n) +
               repeat("</e:p></rdf:Description>", n);
    };
    // rdf:about plus n attributes named e:p0, e:p1 and so on: attributes(9999) has 10,000 in all,
    // which is at the limit, and 100,000 is past it.
    const auto attributes = [](int n) {
        std::string out = "<rdf:Description rdf:about=\"http://e/a\"";
        for (int i = 0; i < n; ++i) {
            out += " e:p" + std::to_string(i) + "='v'";
        }
        return out + "/>";
    };
    const struct {
        const char* shape;
        std::string body;
        const char* says; // empty: read
    } cases[] = {
        {"20,000 nested", nested(10000), "line 4: elements nested more than 1000 deep"},
        {"1,002 nested", nested(501), "line 4: elements nested more than 1000 deep"},
        {"999 nested", nested(499), ""},
        {"100,000 attributes", attributes(100000),
         "line 4: an element with more than 10000 attributes"},
        {"10,000 attributes", attributes(9999), ""},
        {"equals signs in a value",
         "<rdf:Description rdf:about=\"http://e/a\" e:p=\"" + repeat("a=b ", 20000) + "\"/>", ""},
        {"'>' in a value", nested(1) + "<rdf:Description rdf:about=\"http://e/a\" e:p='>'/>", ""},
        {"tags in a comment", "<!-- " + repeat("<e:p>", 5000) + " -->" + nested(1), ""},
        {"tags in CDATA",
         "<rdf:Description rdf:about=\"http://e/a\"><e:p><![CDATA[" + repeat("<e:p>", 5000) +
             "]]></e:p></rdf:Description>",
         ""},
        {"empty elements", repeat("<rdf:Description rdf:about=\"http://e/a\" e:p=\"v\"/>", 5000),
         ""},
    };
    for (const auto& c : cases) {
        // A copy into std::string, so that empty() can be asked of a case's expected message.
        const std::string says = c.says;
        try {
            const auto g = rdf::parse_rdf_text(document(c.body), rdf::Syntax::RdfXml, "http://e/");
            EXPECT_TRUE(says.empty()) << c.shape << ": read";
            // Every body that is read holds at least one Description, so an empty graph would mean
            // the content was lost.
            EXPECT_FALSE(g.triples.empty()) << c.shape;
        } catch (const rdf::ParseError& e) {
            EXPECT_FALSE(says.empty()) << c.shape << ": " << e.what();
            // Refusals carry the prefix "RDF text: not valid RDF/XML at ", so the check covers the
            // whole message, not just its end.
            EXPECT_NE(std::string(e.what()).find("RDF text: not valid RDF/XML at " + says),
                      std::string::npos)
                << c.shape << ": " << e.what();
        }
    }
}

} // namespace
