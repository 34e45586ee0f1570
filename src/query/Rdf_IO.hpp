#pragma once

#include "query/Rdf_Term.hpp"

#include <filesystem>
#include <functional>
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

// The longest language tag the RDF library holds: it keeps a tag's length in one byte. Longer
// tags are refused when read and before writing; well-formed tags are far shorter.
constexpr std::size_t max_language_tag = 255;

// Reads RDF into a fresh graph. `base_iri` resolves relative IRIs; empty means the file's own
// file: IRI.
ParsedGraph parse_rdf_file(const std::filesystem::path& path, Syntax syntax,
                           const std::string& base_iri = {});
ParsedGraph parse_rdf_text(std::string_view text, Syntax syntax, const std::string& base_iri);

// Receives each triple as it is read; the views hold only for the call.
using TripleSink =
    std::function<void(const TermView& subject, const TermView& predicate, const TermView& object)>;

// Reads RDF as parse_rdf_file does, but hands each triple to `sink` as it is read instead of
// holding them all as strings, and returns the file's namespace declarations. On a ParseError
// (or an exception from the sink, passed on) the sink has seen part of the file: drop what it
// built.
std::vector<Namespace> read_rdf_file(const std::filesystem::path& path, Syntax syntax,
                                     const TripleSink& sink, const std::string& base_iri = {});

// RDF/XML with typed node elements and the given namespaces declared. Refuses, naming the
// predicate, a graph with a predicate that RDF/XML cannot write (no valid prefixed name), so no
// triple is ever dropped silently. The root is laid out as ontology editors write it: the
// ontology's IRI (when the graph names one) as xml:base and the default namespace ahead of the
// prefixed ones. IRIs are written absolute.
std::string write_rdfxml(const ParsedGraph& graph);

} // namespace varnelo::rdf
