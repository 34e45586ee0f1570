#include "Fuzz_Input.hpp"
#include "query/Rdf_IO.hpp"
#include "query/Sparql_Engine.hpp"

#include <stdexcept>

namespace {

// Small enough that every join stays cheap, varied enough that filters, paths, aggregates and
// language tags all have something to match.
constexpr const char* graph_text = R"(
@prefix : <http://example.org/> .
@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
:a a :Pizza ; rdfs:label "Margherita"@en , "Margarita"@es ; :price 7 ; :next :b .
:b a :Pizza ; rdfs:label "Funghi" ; :price 8.5 ; :next :c ; :topping [ :name "mushroom" ] .
:c a :Base ; :price "9"^^xsd:integer ; :when "2024-01-01"^^xsd:date ; :next :a .
:Pizza rdfs:subClassOf :Food .
)";

const varnelo::sparql::Dataset& fixed_graph() {
    static const varnelo::sparql::Dataset data(varnelo::rdf::parse_rdf_text(
        graph_text, varnelo::rdf::Syntax::Turtle, "http://example.org/"));
    return data;
}

// FROM, FROM NAMED and LOAD read nothing from disk while fuzzing.
varnelo::rdf::ParsedGraph no_graph(const std::string& iri) {
    throw std::runtime_error("not loaded while fuzzing: " + iri);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = varnelo::fuzz::as_text(data, size);
    varnelo::sparql::Options options;
    options.load_graph = no_graph;
    try {
        if (varnelo::sparql::parse_form(text) == varnelo::sparql::Form::Update) {
            varnelo::sparql::Dataset copy(fixed_graph());
            varnelo::sparql::execute_update(copy, text, options);
        } else {
            varnelo::sparql::execute_query(fixed_graph(), text, options);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
