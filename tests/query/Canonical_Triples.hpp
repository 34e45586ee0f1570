#pragma once

#include "query/Rdf_Term.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace varnelo::rdf {

// The distinct triples as sorted lines, for comparing graphs across a write and a read: a graph
// is a set, so a triple stated twice counts once, and blank node labels are not kept by a round
// trip, while everything else is.
inline std::vector<std::string> canonical(const std::vector<Triple>& triples) {
    const auto show = [](const Term& t, bool label) {
        switch (t.kind) {
        case TermKind::Iri:
            return "<" + t.value + ">";
        case TermKind::Blank:
            return label ? "_:" + t.value : std::string("_");
        case TermKind::Literal:
            break;
        }
        return "\"" + t.value + "\"@" + t.language + "^^" + t.datatype;
    };
    std::set<std::string> seen;
    std::vector<std::string> lines;
    for (const auto& t : triples) {
        if (seen.insert(show(t.subject, true) + " " + show(t.predicate, true) + " " +
                        show(t.object, true))
                .second) {
            lines.push_back(show(t.subject, false) + " " + show(t.predicate, false) + " " +
                            show(t.object, false));
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace varnelo::rdf
