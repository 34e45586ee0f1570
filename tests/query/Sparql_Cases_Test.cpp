// The engine's own table of cases: data, query and the rows it must give, with every built-in
// function and every algebra operator at least once, so the engine is tested without the W3C
// suite at hand.
#include "query/Rdf_IO.hpp"
#include "query/Sparql_Engine.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace varnelo;

// The default graph of every case. Its 13 triples are 4 for ann (type, age, name, knows), 4 for
// bob, 2 for cid (type and name) and 3 subClassOf links, which is the count that the COUNT(*) case
// over ?s ?p ?o expects. The ages 42 and 17 give SUM 59 and AVG 29.5.
const char* const people = R"(
@prefix : <http://example.org/> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .
:ann a :Person ; :age 42 ; :name "Ann"@en ; :knows :bob .
:bob a :Person ; :age 17 ; :name "Bob" ; :knows :cid .
:cid a :Robot ; :name "Cid" .
:Person rdfs:subClassOf :Agent .
:Robot rdfs:subClassOf :Agent .
:Agent rdfs:subClassOf :Thing .
)";

// Held in the named graph <http://example.org/g> beside `people`.
const char* const likes = "@prefix : <http://example.org/> . :ann :likes :cid .";

// A case pairs a label for failure traces with a query and its expected rows, written in the
// notation that show produces.
struct Case {
    const char* what;
    const char* query;
    // One string per row, cells separated by spaces; "-" for an unbound cell. CONSTRUCT and
    // DESCRIBE give one row per triple, ASK one row "true" or "false". Rows are compared in
    // order when the query has ORDER BY, as a multiset otherwise.
    std::vector<std::string> rows;
};

// A term as the rows above write it: :x for the example namespace, xsd: and rdf: abbreviated,
// "_:" for any blank node.
std::string show(const std::optional<rdf::Term>& t) {
    // An unbound cell, shown as "-".
    if (!t) {
        return "-";
    }
    auto name = [](const std::string& iri) {
        // Namespaces whose IRIs are shortened; any other IRI is written in angle brackets.
        static const std::pair<const char*, const char*> short_forms[] = {
            {"http://example.org/", ":"},
            {"http://www.w3.org/2001/XMLSchema#", "xsd:"},
            {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", "rdf:"}};
        for (const auto& [ns, prefix] : short_forms) {
            if (iri.rfind(ns, 0) == 0) {
                return prefix + iri.substr(std::string(ns).size());
            }
        }
        return "<" + iri + ">";
    };
    switch (t->kind) {
    case rdf::TermKind::Iri:
        return name(t->value);
    case rdf::TermKind::Blank:
        // Every blank node prints the same way, so the rows do not depend on the engine's labels.
        return "_:";
    case rdf::TermKind::Literal:
        break;
    }
    // Literals are quoted. A language tag takes precedence over a datatype; "42" typed xsd:integer
    // prints as "42"^^xsd:integer, while a literal with neither prints as its quoted value alone,
    // as with "Bob".
    std::string out = "\"" + t->value + "\"";
    if (!t->language.empty()) {
        out += "@" + t->language;
    } else if (!t->datatype.empty()) {
        out += "^^" + name(t->datatype);
    }
    return out;
}

// Turns any result into comparable strings, with a layout that depends on the query form.
std::vector<std::string> rows_of(const sparql::QueryResult& r) {
    std::vector<std::string> out;
    switch (r.form) {
    case sparql::Form::Ask:
        // An ASK gives a single row, "true" or "false".
        out.push_back(r.boolean ? "true" : "false");
        break;
    case sparql::Form::Construct:
    case sparql::Form::Describe:
        // One row per triple, with subject, predicate and object joined by single spaces.
        for (const auto& t : r.triples) {
            out.push_back(show(t.subject) + " " + show(t.predicate) + " " + show(t.object));
        }
        break;
    default:
        // SELECT rows: the cells are written in column order, with a space between each, and an
        // unbound cell shows "-".
        for (const auto& row : r.rows) {
            std::string line;
            for (const auto& cell : row) {
                if (!line.empty()) {
                    line += ' ';
                }
                line += show(cell);
            }
            out.push_back(line);
        }
    }
    return out;
}

// The expected rows follow from the data above. Examples: the zero-or-more path from :Person
// reaches :Person itself, then :Agent and then :Thing; BIND(?a * 2) doubles 42 and 17 to 84 and
// 34; an OPTIONAL leaves cid's age unbound, so COUNT(?a) gives 2 while COUNT(*) gives 3; and ORDER
// BY ?k LIMIT 3 OFFSET 1 over keys 1, 2, 1, 1, 0 skips :e and then keeps the tied :a, :c and :d in
// their input order.
const Case cases[] = {
    // Graph patterns
    {"basic graph pattern", "SELECT ?p WHERE { ?p a :Person ; :age ?a }", {":ann", ":bob"}},
    {"join of a group",
     "SELECT ?p ?n WHERE { ?p :knows ?q . { ?q :name ?n } }",
     {":ann \"Bob\"", ":bob \"Cid\""}},
    {"optional",
     "SELECT ?p ?a WHERE { ?p :name ?n OPTIONAL { ?p :age ?a } }",
     {":ann \"42\"^^xsd:integer", ":bob \"17\"^^xsd:integer", ":cid -"}},
    {"optional with its own filter",
     "SELECT ?p ?a WHERE { ?p :name ?n OPTIONAL { ?p :age ?a FILTER(?a > 20) } }",
     {":ann \"42\"^^xsd:integer", ":bob -", ":cid -"}},
    {"union", "SELECT ?x WHERE { { ?x a :Robot } UNION { ?x :age 17 } }", {":cid", ":bob"}},
    {"minus", "SELECT ?p WHERE { ?p :name ?n MINUS { ?p a :Person } }", {":cid"}},
    {"minus without a shared variable removes nothing",
     "SELECT ?p WHERE { ?p a :Robot MINUS { ?x a :Person } }",
     {":cid"}},
    {"filter", "SELECT ?p WHERE { ?p :age ?a FILTER(?a < 20) }", {":bob"}},
    {"filter holds for its whole group",
     "SELECT ?p WHERE { FILTER(?a > 20) ?p :age ?a }",
     {":ann"}},
    {"bind",
     "SELECT ?p ?b WHERE { ?p :age ?a BIND(?a * 2 AS ?b) }",
     {":ann \"84\"^^xsd:integer", ":bob \"34\"^^xsd:integer"}},
    {"bind error leaves the variable unbound",
     "SELECT ?p ?b WHERE { ?p :name ?n BIND(?n + 1 AS ?b) }",
     {":ann -", ":bob -", ":cid -"}},
    {"inline values",
     "SELECT ?p ?n WHERE { VALUES ?p { :ann :cid } ?p :name ?n }",
     {":ann \"Ann\"@en", ":cid \"Cid\""}},
    {"trailing values with UNDEF",
     "SELECT ?p ?a WHERE { ?p :age ?a } VALUES (?p ?a) { (:ann UNDEF) (UNDEF 17) }",
     {":ann \"42\"^^xsd:integer", ":bob \"17\"^^xsd:integer"}},
    {"graph variable", "SELECT ?g ?o WHERE { GRAPH ?g { :ann :likes ?o } }", {":g :cid"}},
    {"graph by name", "SELECT ?o WHERE { GRAPH :g { ?s :likes ?o } }", {":cid"}},
    {"default graph holds no named graph's triples", "ASK { :ann :likes ?o }", {"false"}},
    {"subquery",
     "SELECT ?p ?max WHERE { ?p :age ?max { SELECT (MAX(?a) AS ?max) WHERE { ?x :age ?a } } }",
     {":ann \"42\"^^xsd:integer"}},
    {"exists",
     "SELECT ?p WHERE { ?p a :Person FILTER EXISTS { ?p :knows ?q . ?q a :Robot } }",
     {":bob"}},
    {"not exists", "SELECT ?p WHERE { ?p :name ?n FILTER NOT EXISTS { ?p :knows ?q } }", {":cid"}},
    {"exists over a filtered pattern looks past a first solution that fails the filter",
     "SELECT ?p WHERE { ?p a :Person FILTER EXISTS { ?p :knows|^:knows ?q FILTER(?q = :ann) } }",
     {":bob"}},

    // Property paths
    {"inverse path", "SELECT ?x WHERE { :cid ^:knows ?x }", {":bob"}},
    {"sequence path", "SELECT ?x WHERE { :ann :knows/:knows ?x }", {":cid"}},
    {"alternative path", "SELECT ?x WHERE { :bob :knows|^:knows ?x }", {":cid", ":ann"}},
    {"zero or more",
     "SELECT ?c WHERE { :Person rdfs:subClassOf* ?c }",
     {":Person", ":Agent", ":Thing"}},
    {"one or more", "SELECT ?c WHERE { :Person rdfs:subClassOf+ ?c }", {":Agent", ":Thing"}},
    {"zero or one", "SELECT ?c WHERE { :Person rdfs:subClassOf? ?c }", {":Person", ":Agent"}},
    {"zero-length path to a term outside the data",
     "SELECT ?x WHERE { ?x :knows* :nobody }",
     {":nobody"}},
    {"negated property set", "SELECT ?o WHERE { :bob !(a|:age|:name) ?o }", {":cid"}},

    // Grouping and aggregates
    {"count by group",
     "SELECT ?t (COUNT(?p) AS ?n) WHERE { ?p a ?t } GROUP BY ?t",
     {":Person \"2\"^^xsd:integer", ":Robot \"1\"^^xsd:integer"}},
    {"count of nothing is one row of zero",
     "SELECT (COUNT(*) AS ?n) WHERE { ?p :missing ?o }",
     {"\"0\"^^xsd:integer"}},
    {"count of every triple of the default graph",
     "SELECT (COUNT(*) AS ?n) WHERE { ?s ?p ?o }",
     {"\"13\"^^xsd:integer"}},
    {"counts of a join, twice over",
     "SELECT (COUNT(*) AS ?n) (COUNT(*) AS ?m) WHERE { ?x :knows ?y . ?y :knows ?z }",
     {"\"1\"^^xsd:integer \"1\"^^xsd:integer"}},
    {"count where a variable repeats",
     "SELECT (COUNT(*) AS ?n) WHERE { ?s ?p ?s }",
     {"\"0\"^^xsd:integer"}},
    {"count past its one row", "SELECT (COUNT(*) AS ?n) WHERE { ?s ?p ?o } OFFSET 1", {}},
    {"count distinct",
     "SELECT (COUNT(DISTINCT ?t) AS ?n) WHERE { ?p a ?t }",
     {"\"2\"^^xsd:integer"}},
    {"sum and average",
     "SELECT (SUM(?a) AS ?s) (AVG(?a) AS ?m) WHERE { ?p :age ?a }",
     {"\"59\"^^xsd:integer \"29.5\"^^xsd:decimal"}},
    {"min and max",
     "SELECT (MIN(?a) AS ?lo) (MAX(?a) AS ?hi) WHERE { ?p :age ?a }",
     {"\"17\"^^xsd:integer \"42\"^^xsd:integer"}},
    {"sample", "SELECT (SAMPLE(?a) AS ?s) WHERE { :ann :age ?a }", {"\"42\"^^xsd:integer"}},
    {"group_concat",
     "SELECT (GROUP_CONCAT(?n; SEPARATOR=\",\") AS ?all) WHERE { VALUES ?n { \"a\" \"b\" } }",
     {"\"a,b\""}},
    {"count of a variable skips the rows that leave it unbound",
     "SELECT (COUNT(?a) AS ?n) (COUNT(DISTINCT ?a) AS ?d) (COUNT(*) AS ?all) "
     "WHERE { ?p :name ?x OPTIONAL { ?p :age ?a } }",
     {"\"2\"^^xsd:integer \"2\"^^xsd:integer \"3\"^^xsd:integer"}},
    {"group by a variable some rows leave unbound",
     "SELECT ?a (COUNT(*) AS ?n) WHERE { ?p :name ?x OPTIONAL { ?p :age ?a } } GROUP BY ?a",
     {"\"42\"^^xsd:integer \"1\"^^xsd:integer", "\"17\"^^xsd:integer \"1\"^^xsd:integer",
      "- \"1\"^^xsd:integer"}},
    {"group by an expression",
     "SELECT ?len (COUNT(*) AS ?n) WHERE { ?p :name ?x } GROUP BY (STRLEN(?x) AS ?len)",
     {"\"3\"^^xsd:integer \"3\"^^xsd:integer"}},
    {"having", "SELECT ?t WHERE { ?p a ?t } GROUP BY ?t HAVING (COUNT(?p) > 1)", {":Person"}},

    // Solution modifiers
    {"order by descending", "SELECT ?p WHERE { ?p :age ?a } ORDER BY DESC(?a)", {":ann", ":bob"}},
    {"distinct", "SELECT DISTINCT ?t WHERE { ?p a ?t }", {":Person", ":Robot"}},
    {"reduced", "SELECT REDUCED ?t WHERE { ?p a ?t }", {":Person", ":Robot"}},
    {"limit and offset", "SELECT ?p WHERE { ?p :age ?a } ORDER BY ?a LIMIT 1 OFFSET 1", {":ann"}},
    {"rows that tie keep their order before a limit",
     "SELECT ?x WHERE { VALUES (?x ?k) { (:a 1) (:b 2) (:c 1) (:d 1) (:e 0) } } "
     "ORDER BY ?k LIMIT 3 OFFSET 1",
     {":a", ":c", ":d"}},
    {"rows that tie keep their order under a descending key",
     "SELECT ?x WHERE { VALUES (?x ?k) { (:a 1) (:b 2) (:c 1) (:d 1) } } ORDER BY DESC(?k) "
     "LIMIT 3",
     {":b", ":a", ":c"}},
    {"projected expression",
     "SELECT (CONCAT(?n, \"!\") AS ?x) WHERE { :bob :name ?n }",
     {"\"Bob!\""}},

    // Query forms
    {"ask", "ASK { :ann :knows :bob }", {"true"}},
    {"construct",
     "CONSTRUCT { ?q :knownBy ?p } WHERE { ?p :knows ?q }",
     {":bob :knownBy :ann", ":cid :knownBy :bob"}},
    {"describe", "DESCRIBE :cid", {":cid rdf:type :Robot", ":cid :name \"Cid\""}},

    // Operators
    {"logical operators absorb an error the other side decides",
     "SELECT ((?u || true) AS ?a) ((?u && false) AS ?b) (!false AS ?c) (?u || false AS ?d) {}",
     {"\"true\"^^xsd:boolean \"false\"^^xsd:boolean \"true\"^^xsd:boolean -"}},
    {"comparisons",
     "SELECT (1 = 1.0 AS ?a) (1 != 2 AS ?b) (\"a\" < \"b\" AS ?c) (2 > 10 AS ?d) "
     "(3 <= 3 AS ?e) (3 >= 4 AS ?f) (\"a\" < 1 AS ?g) {}",
     {"\"true\"^^xsd:boolean \"true\"^^xsd:boolean \"true\"^^xsd:boolean "
      "\"false\"^^xsd:boolean \"true\"^^xsd:boolean \"false\"^^xsd:boolean -"}},
    {"in and not in",
     "SELECT (2 IN (1, 2) AS ?a) (2 NOT IN (1, 3) AS ?b) (2 IN () AS ?c) {}",
     {"\"true\"^^xsd:boolean \"true\"^^xsd:boolean \"false\"^^xsd:boolean"}},
    {"arithmetic",
     "SELECT (1 + 2 AS ?a) (5 - 7 AS ?b) (2 * 1.5 AS ?c) (7 / 2 AS ?d) (-(3) AS ?e) "
     "(+4 AS ?f) (1 / 0 AS ?g) {}",
     {"\"3\"^^xsd:integer \"-2\"^^xsd:integer \"3.0\"^^xsd:decimal \"3.5\"^^xsd:decimal "
      "\"-3\"^^xsd:integer \"4\"^^xsd:integer -"}},
    {"casts",
     "SELECT (xsd:integer(\"12\") AS ?a) (xsd:double(\"1.5\") AS ?b) (xsd:boolean(\"1\") AS ?c) "
     "(xsd:string(7) AS ?d) (xsd:decimal(2) AS ?e) (xsd:integer(\"x\") AS ?f) {}",
     {"\"12\"^^xsd:integer \"1.5E0\"^^xsd:double \"true\"^^xsd:boolean \"7\" "
      "\"2.0\"^^xsd:decimal -"}},

    // Built-in functions
    {"STR", "SELECT (STR(:ann) AS ?v) {}", {"\"http://example.org/ann\""}},
    {"LANG", "SELECT (LANG(\"Ann\"@en) AS ?a) (LANG(\"x\") AS ?b) {}", {"\"en\" \"\""}},
    {"LANGMATCHES",
     "SELECT (LANGMATCHES(\"en-GB\", \"en\") AS ?a) (LANGMATCHES(\"\", \"*\") AS ?b) {}",
     {"\"true\"^^xsd:boolean \"false\"^^xsd:boolean"}},
    {"DATATYPE",
     "SELECT (DATATYPE(42) AS ?a) (DATATYPE(\"x\") AS ?b) (DATATYPE(\"x\"@en) AS ?c) {}",
     {"xsd:integer xsd:string rdf:langString"}},
    {"BOUND",
     "SELECT ?p (BOUND(?a) AS ?b) WHERE { ?p :name ?n OPTIONAL { ?p :age ?a } }",
     {":ann \"true\"^^xsd:boolean", ":bob \"true\"^^xsd:boolean", ":cid \"false\"^^xsd:boolean"}},
    {"IRI and URI",
     "BASE <http://example.org/> SELECT (IRI(\"x\") AS ?a) (URI(\"y\") AS ?b) (IRI(:z) AS ?c) {}",
     {":x :y :z"}},
    {"BNODE",
     "SELECT (ISBLANK(BNODE()) AS ?a) (SAMETERM(BNODE(\"k\"), BNODE(\"k\")) AS ?b) "
     "(SAMETERM(BNODE(), BNODE()) AS ?c) {}",
     {"\"true\"^^xsd:boolean \"true\"^^xsd:boolean \"false\"^^xsd:boolean"}},
    {"RAND", "SELECT (RAND() >= 0 && RAND() < 1 AS ?v) {}", {"\"true\"^^xsd:boolean"}},
    {"ABS, CEIL, FLOOR and ROUND",
     "SELECT (ABS(-3) AS ?a) (CEIL(1.2) AS ?b) (FLOOR(-1.5) AS ?c) (ROUND(2.5) AS ?d) "
     "(ROUND(7) AS ?e) {}",
     {"\"3\"^^xsd:integer \"2.0\"^^xsd:decimal \"-2.0\"^^xsd:decimal \"3.0\"^^xsd:decimal "
      "\"7\"^^xsd:integer"}},
    {"CONCAT",
     "SELECT (CONCAT(\"a\"@en, \"b\"@en) AS ?a) (CONCAT(\"a\", \"b\"@en) AS ?b) (CONCAT() AS ?c) "
     "{}",
     {"\"ab\"@en \"ab\" \"\""}},
    {"STRLEN", "SELECT (STRLEN(\"h\u00e9llo\") AS ?v) {}", {"\"5\"^^xsd:integer"}},
    {"UCASE and LCASE",
     "SELECT (UCASE(\"ab\u00e7\"@fr) AS ?a) (LCASE(\"ABC\") AS ?b) {}",
     {"\"AB\u00c7\"@fr \"abc\""}},
    {"ENCODE_FOR_URI",
     "SELECT (ENCODE_FOR_URI(\"Los Angeles/\u00e9\") AS ?v) {}",
     {"\"Los%20Angeles%2F%C3%A9\""}},
    {"CONTAINS, STRSTARTS and STRENDS",
     "SELECT (CONTAINS(\"foobar\", \"oba\") AS ?a) (STRSTARTS(\"foobar\", \"foo\") AS ?b) "
     "(STRENDS(\"foobar\", \"foo\") AS ?c) (CONTAINS(\"x\"@en, \"x\"@fr) AS ?d) {}",
     {"\"true\"^^xsd:boolean \"true\"^^xsd:boolean \"false\"^^xsd:boolean -"}},
    {"STRBEFORE and STRAFTER",
     "SELECT (STRBEFORE(\"abc\"@en, \"b\") AS ?a) (STRAFTER(\"abc\", \"b\") AS ?b) "
     "(STRAFTER(\"abc\", \"z\") AS ?c) {}",
     {"\"a\"@en \"c\" \"\""}},
    {"YEAR, MONTH, DAY, HOURS and MINUTES",
     "SELECT (YEAR(?d) AS ?y) (MONTH(?d) AS ?mo) (DAY(?d) AS ?da) (HOURS(?d) AS ?h) "
     "(MINUTES(?d) AS ?mi) { BIND(\"2011-01-10T14:45:13.815-05:00\"^^xsd:dateTime AS ?d) }",
     {"\"2011\"^^xsd:integer \"1\"^^xsd:integer \"10\"^^xsd:integer \"14\"^^xsd:integer "
      "\"45\"^^xsd:integer"}},
    {"SECONDS, TIMEZONE and TZ",
     "SELECT (SECONDS(?d) AS ?s) (TIMEZONE(?d) AS ?z) (TZ(?d) AS ?t) (TZ(?local) AS ?u) "
     "(TIMEZONE(?local) AS ?v) { BIND(\"2011-01-10T14:45:13.815-05:00\"^^xsd:dateTime AS ?d) "
     "BIND(\"2011-01-10T14:45:13\"^^xsd:dateTime AS ?local) }",
     {"\"13.815\"^^xsd:decimal \"-PT5H\"^^xsd:dayTimeDuration \"-05:00\" \"\" -"}},
    {"NOW",
     "SELECT (DATATYPE(NOW()) AS ?a) (NOW() = NOW() AS ?b) {}",
     {"xsd:dateTime \"true\"^^xsd:boolean"}},
    {"UUID and STRUUID",
     "SELECT (STRSTARTS(STR(UUID()), \"urn:uuid:\") AS ?a) (ISIRI(UUID()) AS ?b) "
     "(STRLEN(STRUUID()) AS ?c) {}",
     {"\"true\"^^xsd:boolean \"true\"^^xsd:boolean \"36\"^^xsd:integer"}},
    {"MD5", "SELECT (MD5(\"abc\") AS ?v) {}", {"\"900150983cd24fb0d6963f7d28e17f72\""}},
    {"SHA1", "SELECT (SHA1(\"abc\") AS ?v) {}", {"\"a9993e364706816aba3e25717850c26c9cd0d89d\""}},
    {"SHA256",
     "SELECT (SHA256(\"abc\") AS ?v) {}",
     {"\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\""}},
    {"SHA384",
     "SELECT (SHA384(\"abc\") AS ?v) {}",
     {"\"cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca1"
      "34c825a7\""}},
    {"SHA512",
     "SELECT (SHA512(\"abc\") AS ?v) {}",
     {"\"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23"
      "a3feebbd454d4423643ce80e2a9ac94fa54ca49f\""}},
    {"COALESCE", "SELECT (COALESCE(?u, 1/0, \"x\") AS ?a) (COALESCE() AS ?b) {}", {"\"x\" -"}},
    {"IF evaluates only the branch it takes",
     "SELECT (IF(1 < 2, \"yes\", 1/0) AS ?a) (IF(?u, 1, 2) AS ?b) {}",
     {"\"yes\" -"}},
    {"STRLANG and STRDT",
     "SELECT (STRLANG(\"chat\", \"fr\") AS ?a) (STRDT(\"5\", xsd:integer) AS ?b) "
     "(STRLANG(\"chat\"@en, \"fr\") AS ?c) {}",
     {"\"chat\"@fr \"5\"^^xsd:integer -"}},
    {"SAMETERM",
     "SELECT (SAMETERM(1, 1.0) AS ?a) (SAMETERM(:ann, :ann) AS ?b) {}",
     {"\"false\"^^xsd:boolean \"true\"^^xsd:boolean"}},
    {"ISIRI, ISURI, ISBLANK, ISLITERAL and ISNUMERIC",
     "SELECT (ISIRI(:ann) AS ?a) (ISURI(:ann) AS ?b) (ISBLANK(:ann) AS ?c) "
     "(ISLITERAL(\"x\") AS ?d) (ISNUMERIC(\"1\") AS ?e) (ISNUMERIC(1) AS ?f) {}",
     {"\"true\"^^xsd:boolean \"true\"^^xsd:boolean \"false\"^^xsd:boolean "
      "\"true\"^^xsd:boolean \"false\"^^xsd:boolean \"true\"^^xsd:boolean"}},
    {"REGEX",
     "SELECT (REGEX(\"Alice\", \"^al\", \"i\") AS ?a) (REGEX(\"Alice\", \"^al\") AS ?b) "
     "(REGEX(\"x\", \"(\") AS ?c) {}",
     {"\"true\"^^xsd:boolean \"false\"^^xsd:boolean -"}},
    {"SUBSTR",
     "SELECT (SUBSTR(\"foobar\", 4) AS ?a) (SUBSTR(\"foobar\"@en, 0, 3) AS ?b) {}",
     {"\"bar\" \"fo\"@en"}},
    {"REPLACE",
     "SELECT (REPLACE(\"abcd\", \"b(c)\", \"[$1]\") AS ?a) (REPLACE(\"AbAB\", \"a\", \"x\", "
     "\"i\") AS ?b) (REPLACE(\"abc\", \"x*\", \"-\") AS ?c) {}",
     {"\"a[c]d\" \"xbxB\" -"}},
};

// A dataset is built afresh each time it is called; the test builds one and shares it across every
// case.
sparql::Dataset dataset() {
    sparql::Dataset data(rdf::parse_rdf_text(people, rdf::Syntax::Turtle, "http://example.org/"));
    data.add_graph("http://example.org/g",
                   rdf::parse_rdf_text(likes, rdf::Syntax::Turtle, "http://example.org/"));
    return data;
}

TEST(SparqlCases, EveryOperatorAndFunctionGivesItsRows) {
    const sparql::Dataset data = dataset();
    for (const auto& c : cases) {
        // Each failure reports the case label together with the query.
        SCOPED_TRACE(std::string(c.what) + ": " + c.query);
        std::vector<std::string> got;
        try {
            // An exception fails only this case; the loop continues with the next one.
            got = rows_of(sparql::execute_query(data, c.query));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        std::vector<std::string> want = c.rows;
        // Without ORDER BY the row order is not fixed, so both lists are sorted and compared as
        // multisets; with it, order matters.
        if (std::string(c.query).find("ORDER BY") == std::string::npos) {
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
        }
        EXPECT_EQ(got, want);
    }
}

} // namespace
