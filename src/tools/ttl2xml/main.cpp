// varnelo-ttl2xml --from ttl --to xml -o DIR PATH
//
// Writes the Turtle file PATH as RDF/XML to DIR/<stem>.xml, every typed thing as a typed element
// with rdf:about and the file's prefixes declared on the root, which is the form the dictionary
// conversion reads.

#include "platform/Files.hpp"
#include "query/Rdf_IO.hpp"

#include <array>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

using namespace varnelo;

constexpr std::string_view usage = "usage: varnelo-ttl2xml --from ttl --to xml -o DIR PATH";

// The ontology's own IRI, as an editor writes it for xml:base; empty when the file names none.
std::string ontology_iri(const rdf::ParsedGraph& graph) {
    const rdf::Term type = rdf::Term::iri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    const rdf::Term ontology = rdf::Term::iri("http://www.w3.org/2002/07/owl#Ontology");
    for (const auto& t : graph.triples) {
        if (t.subject.kind == rdf::TermKind::Iri && t.predicate == type && t.object == ontology) {
            return t.subject.value;
        }
    }
    return {};
}

std::filesystem::path convert(const std::filesystem::path& folder,
                              const std::filesystem::path& turtle) {
    const auto graph = rdf::parse_rdf_file(turtle, rdf::Syntax::Turtle);
    const auto target = folder / (turtle.stem().string() + ".xml");
    write_file_atomically(target, rdf::write_rdfxml(graph, ontology_iri(graph)));
    return target;
}

} // namespace

int main(int argc, char** argv) {
    constexpr std::array<std::string_view, 5> fixed = {"--from", "ttl", "--to", "xml", "-o"};
    bool well_formed = argc == 8;
    for (std::size_t i = 0; well_formed && i < fixed.size(); ++i) {
        well_formed = argv[i + 1] == fixed[i];
    }
    if (!well_formed) {
        std::cerr << usage << std::endl;
        return 2;
    }
    try {
        std::cout << convert(argv[6], argv[7]).string() << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "varnelo-ttl2xml: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
