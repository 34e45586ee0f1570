#pragma once

// SPARQL 1.1 Protocol client: one query sent to a remote endpoint, the answer read from the
// SPARQL 1.1 Query Results JSON format.

#include "platform/Ordered_Map.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::sparql {

// An endpoint that cannot be reached, does not answer in time, answers with an HTTP error or
// with something other than SPARQL JSON results. The message names the endpoint.
struct ProtocolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The endpoint did not answer within the time limit.
struct ProtocolTimeout : ProtocolError {
    using ProtocolError::ProtocolError;
};

struct RemoteResult {
    // Set for an ASK answer (the "boolean" member); the other members are then empty.
    std::optional<bool> boolean;
    // The "head"/"vars" of a SELECT answer, in the endpoint's order.
    std::vector<std::string> variables;
    // One map per solution, from each variable of `variables` (in that order) to the "value" text
    // of its binding; type, datatype and language are dropped, and an unbound variable maps to
    // an empty text.
    std::vector<ordered_map<std::string, std::string>> bindings;
};

// Sends `query` unchanged to `endpoint` (an http or https URL): as a GET, or as a form-encoded
// POST when the text is too long for a URL. Gives up after `timeout_seconds`, and once the
// answer grows past `max_answer_bytes`.
RemoteResult query_endpoint(const std::string& endpoint, std::string_view query,
                            int timeout_seconds,
                            std::size_t max_answer_bytes = std::size_t{256} << 20);

} // namespace varnelo::sparql
