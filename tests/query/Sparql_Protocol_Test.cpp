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

LoopbackEndpoint::Answer json_answer(std::string body, int status = 200) {
    return [body = std::move(body), status](const httplib::Request&, httplib::Response& r) {
        r.status = status;
        r.set_content(body, "application/sparql-results+json");
    };
}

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
    const auto result = query_endpoint(endpoint.url(), text, 10);

    const auto request = endpoint.last();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.get_param_value("query"), text);
    EXPECT_THAT(request.get_header_value("Accept"), HasSubstr("application/sparql-results+json"));

    EXPECT_FALSE(result.boolean.has_value());
    EXPECT_THAT(result.variables, ElementsAre("label", "thing"));
    ASSERT_EQ(result.bindings.size(), 2u);
    // The order of "head"/"vars", whatever order each binding object lists its members in.
    EXPECT_THAT(result.bindings[0].values_container(),
                ElementsAre(Pair("label", "Cell"), Pair("thing", "http://example.org/cell#Cell")));
    EXPECT_THAT(result.bindings[1].values_container(),
                ElementsAre(Pair("label", "Orphan label"), Pair("thing", "")));
}

TEST(QueryEndpoint, LongTextIsSentAsFormPost) {
    LoopbackEndpoint endpoint(json_answer(two_cells));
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
        const auto result = query_endpoint(endpoint.url(), "ASK { ?s a ?task }", 10);
        ASSERT_TRUE(result.boolean.has_value());
        EXPECT_EQ(*result.boolean, answer);
        EXPECT_TRUE(result.bindings.empty());
    }
}

struct BadAnswer {
    const char* name;
    int status;
    std::string body;
    std::vector<std::string> message;
};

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
        BadAnswer{"BooleanAsText", 200, R"({"boolean": "yes"})", {"\"boolean\""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueryEndpoint, UnreachableEndpointIsAClearError) {
    std::string url;
    {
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
    EXPECT_THROW(query_endpoint("file:///etc/passwd", "ASK {}", 10), ProtocolError);
    EXPECT_THROW(query_endpoint("ftp://127.0.0.1/sparql", "ASK {}", 10), ProtocolError);
    EXPECT_THROW(query_endpoint("http://127.0.0.1:9/sparql", "ASK {}", 0), ProtocolError);
}

} // namespace
} // namespace varnelo::sparql
