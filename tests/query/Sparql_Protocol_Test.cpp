/*
 * Tests query_endpoint, which sends SPARQL text to a remote endpoint over HTTP and turns its JSON
 * results into variable names, rows of value texts or a boolean. Each test starts a
 * LoopbackEndpoint with an Answer handler and calls query_endpoint on its url(). last() then gives
 * the request the endpoint received, so the tests can check the method, parameters and headers. A
 * parameterized suite serves broken answers and checks that each ProtocolError names the URL and
 * the fault. Other tests cover the size and time limits, control characters, closed ports and
 * refused addresses.
 */
#include "Loopback_Endpoint.hpp"
#include "query/Sparql_Protocol.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace varnelo::sparql {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using varnelo::testing::LoopbackEndpoint;

// Returns a handler that always answers with this body and status, labelled as SPARQL JSON
// results. The body is moved into the lambda, so the handler owns its own copy.
LoopbackEndpoint::Answer json_answer(std::string body, int status = 200) {
    return [body = std::move(body), status](const httplib::Request&, httplib::Response& r) {
        r.status = status;
        r.set_content(body, "application/sparql-results+json");
    };
}

// The first binding lists its members in the reverse of the head order, and the second has no
// "thing" member. The literals carry a language tag and a datatype that the result must drop.
const char* const two_cells = R"({
  "head": {"vars": ["label", "thing"]},
  "results": {"bindings": [
    {"thing": {"type": "uri", "value": "http://example.org/cell#Cell"},
     "label": {"type": "literal", "xml:lang": "en", "value": "Cell"}},
    {"label": {"type": "literal", "datatype": "http://www.w3.org/2001/XMLSchema#string",
               "value": "Orphan label"}}
  ]}
})";

TEST(QueryEndpoint, SelectIsSentAsGetAndReducedToValueTexts) {
    LoopbackEndpoint endpoint(json_answer(two_cells));
    const std::string text = "SELECT ?label ?thing WHERE { ?thing rdfs:label ?label }";
    // The third argument is the time limit in seconds, as the time-limit test's message shows.
    const auto result = query_endpoint(endpoint.url(), text, 10);

    const auto request = endpoint.last();
    // A short query goes as GET, with the text in the query parameter.
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.get_param_value("query"), text);
    EXPECT_THAT(request.get_header_value("Accept"), HasSubstr("application/sparql-results+json"));

    EXPECT_FALSE(result.boolean.has_value());
    EXPECT_THAT(result.variables, ElementsAre("label", "thing"));
    ASSERT_EQ(result.bindings.size(), 2u);
    // The order of "head"/"vars", whatever order each binding object lists its members in.
    EXPECT_THAT(result.bindings[0].values_container(),
                ElementsAre(Pair("label", "Cell"), Pair("thing", "http://example.org/cell#Cell")));
    // A variable a binding lacks gives an empty text, and a literal gives only its value, without
    // language or datatype.
    EXPECT_THAT(result.bindings[1].values_container(),
                ElementsAre(Pair("label", "Orphan label"), Pair("thing", "")));
}

TEST(QueryEndpoint, LongTextIsSentAsFormPost) {
    LoopbackEndpoint endpoint(json_answer(two_cells));
    // The 3,000-character comment makes the text long enough to go as a form POST. The "&", "="
    // and "?" in the literal must survive form encoding unchanged.
    const std::string text =
        "# " + std::string(3000, 'x') + "\nSELECT * WHERE { ?s ?p \"a & b = c?\" }";
    const auto result = query_endpoint(endpoint.url(), text, 10);

    const auto request = endpoint.last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_THAT(request.get_header_value("Content-Type"),
                HasSubstr("application/x-www-form-urlencoded"));
    EXPECT_EQ(request.get_param_value("query"), text);
    EXPECT_EQ(result.bindings.size(), 2u);
}

TEST(QueryEndpoint, QueryStringOfTheEndpointIsKept) {
    LoopbackEndpoint endpoint(json_answer(two_cells));
    // The endpoint's own default-graph-uri parameter must reach the server beside the added query
    // parameter, decoded to its plain IRI.
    query_endpoint(endpoint.url() + "?default-graph-uri=http%3A%2F%2Fexample.org%2Fg", "ASK {}",
                   10);
    const auto request = endpoint.last();
    EXPECT_EQ(request.get_param_value("default-graph-uri"), "http://example.org/g");
    EXPECT_EQ(request.get_param_value("query"), "ASK {}");
}

TEST(QueryEndpoint, AskGivesTheBooleanMember) {
    for (const bool answer : {true, false}) {
        LoopbackEndpoint endpoint(json_answer(std::string(R"({"head": {}, "boolean": )") +
                                              (answer ? "true" : "false") + "}"));
        // The JSON "boolean" member becomes result.boolean, and an ASK answer has no bindings.
        const auto result = query_endpoint(endpoint.url(), "ASK { ?s a ?task }", 10);
        ASSERT_TRUE(result.boolean.has_value());
        EXPECT_EQ(*result.boolean, answer);
        EXPECT_TRUE(result.bindings.empty());
    }
}

// One broken answer: the name labels the test and its printout, status and body are what the
// endpoint serves, and message lists substrings the error must contain.
struct BadAnswer {
    const char* name;
    int status;
    std::string body;
    std::vector<std::string> message;
};

// Lets googletest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const BadAnswer& a, std::ostream* out) {
    *out << a.name;
}

class BadEndpointAnswer : public ::testing::TestWithParam<BadAnswer> {};

TEST_P(BadEndpointAnswer, IsAClearError) {
    LoopbackEndpoint endpoint(json_answer(GetParam().body, GetParam().status));
    try {
        query_endpoint(endpoint.url(), "SELECT * WHERE { ?s ?p ?o }", 10);
        FAIL() << "no error for " << GetParam().name;
    } catch (const ProtocolError& e) {
        // Every message names the endpoint URL, so the user can tell which service failed.
        EXPECT_THAT(e.what(), HasSubstr(endpoint.url()));
        for (const auto& part : GetParam().message) {
            EXPECT_THAT(e.what(), HasSubstr(part));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    QueryEndpoint, BadEndpointAnswer,
    ::testing::Values(
        BadAnswer{"HttpError",
                  400,
                  "Virtuoso 37000 Error SP030: SPARQL compiler, line 1: syntax",
                  {"HTTP 400", "SP030"}},
        BadAnswer{"HtmlPage",
                  200,
                  "<html><body>Welcome</body></html>",
                  {"did not answer with SPARQL JSON results", "Welcome"}},
        BadAnswer{"OtherJson", 200, R"({"status": "ok"})", {"\"results\"/\"bindings\""}},
        BadAnswer{"BindingWithoutValue",
                  200,
                  R"({"head": {"vars": ["s"]}, "results": {"bindings": [{"s": {"type": "uri"}}]}})",
                  {"the binding of s has no \"value\" text"}},
        BadAnswer{"BooleanAsText", 200, R"({"boolean": "yes"})", {"\"boolean\""}},
        BadAnswer{"EveryBindingANewVariable",
                  200,
                  [] {
                      // Each binding brings a variable "head" never named: a table of 9,000,000
                      // mostly empty cells from 150 KB.
                      std::string bindings;
                      // A comma goes before every binding but the first, giving a valid JSON
                      // array.
                      for (int i = 0; i < 3000; ++i) {
                          bindings += std::string(i ? "," : "") + R"({"v)" + std::to_string(i) +
                                      R"(": {"type": "literal", "value": "x"}})";
                      }
                      return R"({"head": {"vars": []}, "results": {"bindings": [)" + bindings +
                             "]}}";
                  }(),
                  {"more than 5000000 cells"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Variables missing from "head" are appended in the order first seen: b from the second binding,
// then c from the third. Each row gives "" for the variables it lacks.
TEST(QueryEndpoint, VariablesMissingFromTheHeadFillEveryRowInOrder) {
    LoopbackEndpoint endpoint(json_answer(R"({"head": {"vars": ["a"]}, "results": {"bindings": [
        {"a": {"type": "literal", "value": "1"}},
        {"b": {"type": "literal", "value": "2"}},
        {"c": {"type": "literal", "value": "3"}, "a": {"type": "literal", "value": "4"}}]}})"));
    const auto r = query_endpoint(endpoint.url(), "SELECT * WHERE { ?s ?p ?o }", 10);
    EXPECT_THAT(r.variables, ElementsAre("a", "b", "c"));
    ASSERT_EQ(r.bindings.size(), 3u);
    EXPECT_THAT(r.bindings[0], ElementsAre(Pair("a", "1"), Pair("b", ""), Pair("c", "")));
    EXPECT_THAT(r.bindings[1], ElementsAre(Pair("a", ""), Pair("b", "2"), Pair("c", "")));
    EXPECT_THAT(r.bindings[2], ElementsAre(Pair("a", "4"), Pair("b", ""), Pair("c", "3")));
}

// The endpoint streams 64 KiB chunks of spaces without end. The size cap is 1 MiB (1 << 20) and
// the time limit 30 s, so the size cap, not time, must stop the read.
TEST(QueryEndpoint, AnAnswerPastTheSizeLimitIsCutOff) {
    LoopbackEndpoint endpoint([](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("application/sparql-results+json",
                                       [](std::size_t, httplib::DataSink& sink) {
                                           const std::string piece(64 * 1024, ' ');
                                           // write returns true while the client is still reading,
                                           // so the provider keeps being called until the client
                                           // hangs up.
                                           return sink.write(piece.data(), piece.size());
                                       });
    });
    try {
        query_endpoint(endpoint.url(), "ASK {}", 30, std::size_t{1} << 20);
        FAIL() << "an endless answer was read";
    } catch (const ProtocolError& e) {
        EXPECT_THAT(e.what(), HasSubstr("answered with more than 1 MB"));
    }
}

TEST(QueryEndpoint, ControlCharactersOfTheAnswerAreNotShown) {
    // ESC, BEL and DEL must be removed from the message, while the printable text around them,
    // such as "[2J" and "broken", stays.
    LoopbackEndpoint endpoint(json_answer("\x1b[2J\x1b]0;title\x07"
                                          "broken\x7f",
                                          500));
    try {
        query_endpoint(endpoint.url(), "ASK {}", 10);
        FAIL() << "no error for HTTP 500";
    } catch (const ProtocolError& e) {
        const std::string message = e.what();
        EXPECT_THAT(message, HasSubstr("[2J"));
        EXPECT_THAT(message, HasSubstr("broken"));
        for (const char c : message) {
            // Checks every byte: nothing below 0x20 and no DEL (0x7f).
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << message;
        }
    }
}

TEST(QueryEndpoint, UnreachableEndpointIsAClearError) {
    std::string url;
    {
        // The endpoint is destroyed when the block ends, so the URL points at a port that no
        // longer listens.
        LoopbackEndpoint closed(json_answer(two_cells));
        url = closed.url();
    }
    try {
        query_endpoint(url, "ASK {}", 5);
        FAIL() << "no error for a closed port";
    } catch (const ProtocolError& e) {
        EXPECT_THAT(e.what(), HasSubstr("cannot reach the SPARQL endpoint " + url));
    }
}

TEST(QueryEndpoint, SlowEndpointRunsIntoTheTimeLimit) {
    LoopbackEndpoint endpoint([](const httplib::Request&, httplib::Response& r) {
        // Sleeps 2.5 s, longer than the 1 s limit below, so the client must give up first.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        r.set_content(R"({"boolean": true})", "application/sparql-results+json");
    });
    try {
        query_endpoint(endpoint.url(), "ASK {}", 1);
        FAIL() << "no error for an endpoint slower than the time limit";
    } catch (const ProtocolTimeout& e) {
        EXPECT_THAT(e.what(), HasSubstr("did not answer within the time limit of 1 s"));
    }
}

TEST(QueryEndpoint, OnlyHttpAddressesAndPositiveLimitsAreAccepted) {
    // Only http addresses are accepted: file and ftp URLs fail, and so does a time limit of 0 even
    // with a valid http address.
    EXPECT_THROW(query_endpoint("file:///etc/passwd", "ASK {}", 10), ProtocolError);
    EXPECT_THROW(query_endpoint("ftp://127.0.0.1/sparql", "ASK {}", 10), ProtocolError);
    EXPECT_THROW(query_endpoint("http://127.0.0.1:9/sparql", "ASK {}", 0), ProtocolError);
}

} // namespace
} // namespace varnelo::sparql
