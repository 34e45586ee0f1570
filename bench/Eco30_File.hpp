#pragma once

// A 120 MB RDF/XML ontology of a million triples: 30 copies of eco-basic.owl in one rdf:RDF root,
// each copy's obo/ECO_ IRIs renamed to obo/ECO1_ ... obo/ECO30_. Made once at `target`.

#include "platform/Files.hpp"
#include "platform/Text.hpp"

#include <filesystem>
#include <string>

namespace varnelo::bench {

inline std::filesystem::path eco30_file(const std::filesystem::path& eco,
                                        const std::filesystem::path& target) {
    if (std::filesystem::exists(target)) {
        return target;
    }
    const std::string text = read_file(eco);
    const auto body = text.find('>', text.find("<rdf:RDF")) + 1;
    const auto end = text.rfind("</rdf:RDF>");
    std::string out = text.substr(0, body);
    for (int i = 1; i <= 30; ++i) {
        out += replace_all(text.substr(body, end - body), "obo/ECO_",
                           "obo/ECO" + std::to_string(i) + "_");
    }
    out += text.substr(end);
    std::filesystem::create_directories(target.parent_path());
    write_file_atomically(target, out);
    return target;
}

} // namespace varnelo::bench
