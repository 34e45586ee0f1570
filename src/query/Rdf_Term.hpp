#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::rdf {

enum class TermKind { Iri, Blank, Literal };

// One RDF term. A literal's datatype is empty for a plain literal (xsd:string) and holds the
// full IRI otherwise; `language` is set only for language-tagged literals. A blank node's
// value is its label without "_:".
struct Term {
    TermKind kind = TermKind::Iri;
    std::string value;
    std::string datatype;
    std::string language;

    static Term iri(std::string v) { return {TermKind::Iri, std::move(v), {}, {}}; }
    static Term blank(std::string label) { return {TermKind::Blank, std::move(label), {}, {}}; }
    static Term literal(std::string lexical, std::string datatype = {}, std::string language = {}) {
        return {TermKind::Literal, std::move(lexical), std::move(datatype), std::move(language)};
    }

    bool operator==(const Term&) const = default;
};

// A term whose text lives elsewhere (the reader's buffers, a dictionary): what a reader hands on
// without copying, and what a dictionary looks up.
struct TermView {
    TermKind kind = TermKind::Iri;
    std::string_view value;
    std::string_view datatype;
    std::string_view language;

    TermView() = default;
    TermView(TermKind k, std::string_view v, std::string_view d = {}, std::string_view l = {})
        : kind(k), value(v), datatype(d), language(l) {}
    TermView(const Term& t)
        : kind(t.kind), value(t.value), datatype(t.datatype), language(t.language) {}

    Term to_term() const {
        return {kind, std::string(value), std::string(datatype), std::string(language)};
    }
    bool operator==(const TermView&) const = default;
};

struct Triple {
    Term subject;
    Term predicate;
    Term object;

    bool operator==(const Triple&) const = default;
};

// A namespace declaration as the file wrote it; the default namespace has an empty prefix.
struct Namespace {
    std::string prefix;
    std::string uri;

    bool operator==(const Namespace&) const = default;
};

// Everything read from one RDF file.
struct ParsedGraph {
    std::vector<Triple> triples;
    std::vector<Namespace> namespaces; // every declaration, in the order met
};

struct TermHash {
    std::size_t operator()(const Term& t) const noexcept {
        const std::hash<std::string> h;
        return h(t.value) ^ (h(t.datatype) << 1) ^ (h(t.language) << 2) ^
               (static_cast<std::size_t>(t.kind) << 3);
    }
};

} // namespace varnelo::rdf
