/*
 * Sends one SPARQL query over HTTP and turns the JSON answer into a RemoteResult. query_endpoint
 * checks the address and the time limit, picks GET or form POST by the length of the finished URL,
 * maps transport failures onto ProtocolTimeout or ProtocolError, and rejects any non-2xx status.
 * It then hands the body to read_results, which accepts either an ASK answer or a SELECT table.
 * Each shape is checked step by step, and any mismatch throws a ProtocolError quoting a cleaned
 * excerpt of the body.
 */
#include "query/Sparql_Protocol.hpp"

#include "platform/Http.hpp"

#include <nlohmann/json.hpp>
#include <unordered_set>

namespace varnelo::sparql {

namespace {

// Many servers refuse request lines much longer than this; a longer text goes in a POST body.
constexpr std::size_t longest_get_url = 2000;
// Longest stretch of an endpoint's text quoted in an error; e.g. a 500-character body shows its
// first 300 characters followed by "...".
constexpr std::size_t longest_excerpt = 300;
// Far beyond any table the result window shows; each cell costs its own map entry.
constexpr std::size_t max_cells = 5'000'000;

// The endpoint's text is shown on one line, and control characters (escape sequences among
// them) never reach the terminal or the window.
std::string excerpt(std::string_view text) {
    std::string shown(text.substr(0, longest_excerpt));
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    // The "..." marks a cut only when the text really was longer, so a text of exactly 300
    // characters comes back whole.
    return text.size() > longest_excerpt ? shown + "..." : shown;
}

ProtocolError not_results(const std::string& endpoint, const std::string& why,
                          std::string_view body) {
    return ProtocolError("the SPARQL endpoint " + endpoint +
                         " did not answer with SPARQL JSON results (" + why +
                         "): " + excerpt(body));
}

RemoteResult read_results(const std::string& endpoint, const std::string& body) {
    // ordered_json keeps members in the order the endpoint wrote them, which fixes the order in
    // which unannounced variables are appended below; parsing without exceptions turns malformed
    // JSON into a discarded value, checked next.
    const auto json = nlohmann::ordered_json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw not_results(endpoint, "not a JSON object", body);
    }
    RemoteResult result;
    // An ASK answer is recognised by a "boolean" member alone and returned at once, whatever else
    // the object holds.
    if (const auto answer = json.find("boolean"); answer != json.end()) {
        if (!answer->is_boolean()) {
            throw not_results(endpoint, "\"boolean\" is not true or false", body);
        }
        result.boolean = answer->get<bool>();
        return result;
    }
    const auto head = json.find("head");
    const auto results = json.find("results");
    if (head == json.end() || !head->is_object() || results == json.end() ||
        !results->is_object() || !results->contains("bindings") ||
        !(*results)["bindings"].is_array()) {
        throw not_results(endpoint, "no \"head\" with \"results\"/\"bindings\"", body);
    }
    // Names seen so far, so a variable listed twice in "head", or first met in a binding, is
    // appended only once.
    std::unordered_set<std::string> known;
    if (const auto vars = head->find("vars"); vars != head->end()) {
        if (!vars->is_array()) {
            throw not_results(endpoint, "\"head\"/\"vars\" is not a list", body);
        }
        for (const auto& v : *vars) {
            if (!v.is_string()) {
                throw not_results(endpoint, "a variable name is not a text", body);
            }
            if (known.insert(v.get<std::string>()).second) {
                result.variables.push_back(v.get<std::string>());
            }
        }
    }
    for (const auto& solution : (*results)["bindings"]) {
        if (!solution.is_object()) {
            throw not_results(endpoint, "a binding is not an object", body);
        }
        ordered_map<std::string, std::string> row;
        for (const auto& [name, term] : solution.items()) {
            // Each term must be an object with a string "value"; its other members are never read.
            if (!term.is_object() || !term.contains("value") || !term["value"].is_string()) {
                throw not_results(endpoint, "the binding of " + name + " has no \"value\" text",
                                  body);
            }
            if (known.insert(name).second) {
                // Not announced in "head"; kept rather than lost, after the announced ones.
                result.variables.push_back(name);
            }
            row[name] = term["value"].get<std::string>();
        }
        result.bindings.push_back(std::move(row));
        // Checked after every row against the current column count; e.g. with 10 variables, the
        // 500,001st row trips it.
        if (result.bindings.size() * result.variables.size() > max_cells) {
            throw not_results(
                endpoint, "its table has more than " + std::to_string(max_cells) + " cells", body);
        }
    }
    // Every row gets every variable, in order, once all are known: filling earlier rows each
    // time a binding brought a new one made reading quadratic.
    for (auto& row : result.bindings) {
        ordered_map<std::string, std::string> full;
        full.reserve(result.variables.size());
        for (const auto& name : result.variables) {
            const auto found = row.find(name);
            // A variable the solution leaves unbound gets an empty text, so every row has exactly
            // the columns of `variables`, in their order.
            full.emplace(name, found == row.end() ? std::string() : found->second);
        }
        row = std::move(full);
    }
    return result;
}

} // namespace

RemoteResult query_endpoint(const std::string& endpoint, std::string_view query,
                            int timeout_seconds, std::size_t max_answer_bytes) {
    if (!endpoint.starts_with("http://") && !endpoint.starts_with("https://")) {
        throw ProtocolError("the SPARQL endpoint \"" + endpoint +
                            "\" is not an http:// or https:// address");
    }
    // curl reads a limit of 0 as none at all, and a query must never wait for ever.
    if (timeout_seconds <= 0) {
        throw ProtocolError("the time limit of a SPARQL request must be at least one second, not " +
                            std::to_string(timeout_seconds));
    }
    // The same encoded form serves as the GET query string or, when too long, as the POST body.
    const std::string form = "query=" + url_escaped(query);
    const std::string get_url =
        endpoint + (endpoint.find('?') == std::string::npos ? "?" : "&") + form;
    // The whole URL is measured, endpoint included; exactly 2000 characters still goes as a GET.
    const bool use_get = get_url.size() <= longest_get_url;
    HttpRequest request{
        .url = use_get ? get_url : endpoint,
        .headers = {"Accept: application/sparql-results+json, application/json;q=0.9"},
        .timeout_seconds = timeout_seconds,
        .max_redirects = 5,
        .max_body_bytes = max_answer_bytes};
    // A POST goes to the bare endpoint, with the form in the body.
    if (!use_get) {
        request.headers.emplace_back("Content-Type: application/x-www-form-urlencoded");
        request.post_form = form;
    }
    HttpResponse response;
    try {
        response = http_request(request);
    } catch (const HttpError& e) {
        switch (e.kind()) {
        case HttpError::Kind::timed_out:
            throw ProtocolTimeout("the SPARQL endpoint " + endpoint +
                                  " did not answer within the time limit of " +
                                  std::to_string(timeout_seconds) + " s");
        // The limit is reported in whole megabytes, rounded down; the default of 256 << 20 bytes
        // reads as 256 MB.
        case HttpError::Kind::too_large:
            throw ProtocolError(
                "the SPARQL endpoint " + endpoint + " answered with more than " +
                std::to_string(max_answer_bytes / (1024 * 1024)) +
                " MB, the most the setting network/sparql_max_answer_megabytes allows");
        // Falls through to the general message below, which carries the HTTP layer's own text.
        case HttpError::Kind::unreachable:
            break;
        }
        throw ProtocolError("cannot reach the SPARQL endpoint " + endpoint + ": " + e.what());
    }
    // Redirects are followed by the request itself (up to 5), so only the final status is checked
    // here.
    if (response.status < 200 || response.status >= 300) {
        throw ProtocolError("the SPARQL endpoint " + endpoint + " answered HTTP " +
                            std::to_string(response.status) + ": " + excerpt(response.body));
    }
    return read_results(endpoint, response.body);
}

} // namespace varnelo::sparql
