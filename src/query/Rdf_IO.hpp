#pragma once

#include "query/Rdf_Term.hpp"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varnelo::rdf {

enum class Syntax { RdfXml, Turtle };

// A file or text that did not parse; the message names the file, and the line where raptor
// gives one. Nothing is returned for a file with errors: a graph is never half loaded.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads RDF into a fresh graph. `base_iri` resolves relative IRIs; empty means the file's own
// file: IRI.
ParsedGraph parse_rdf_file(const std::filesystem::path& path, Syntax syntax,
                           const std::string& base_iri = {});
ParsedGraph parse_rdf_text(std::string_view text, Syntax syntax, const std::string& base_iri);

// RDF/XML with typed node elements and the given namespaces declared. Refuses, naming the
// predicate, a graph with a predicate that RDF/XML cannot write (no valid prefixed name), so no
// triple is ever dropped silently. A non-empty `base_iri` is written as the root's xml:base;
// IRIs are written absolute either way.
std::string write_rdfxml(const ParsedGraph& graph, const std::string& base_iri = {});

} // namespace varnelo::rdf
