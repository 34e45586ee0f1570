#pragma once

#include <string>

namespace varnelo::sparql {

// Resolves a relative IRI reference against a base IRI (RFC 3986, section 5.2). An absolute
// reference, or an empty base, comes back unchanged.
std::string resolve_iri(const std::string& base, const std::string& reference);

} // namespace varnelo::sparql
