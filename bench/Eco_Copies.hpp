#pragma once

// Real inputs at real size, made from ../shared: eco-basic's things, renamed copies of them as
// a file of renamed copies of eco-basic.owl gives them, and a biology textbook chapter.

#include "platform/Files.hpp"
#include "platform/Text.hpp"
#include "resources/Base_Creation.hpp"

#include <map>
#include <string>

namespace varnelo::bench {

inline const std::string shared = VARNELO_SHARED;

inline const ResourceDictionary& eco_basic() {
    static const auto dictionary = convert_ontology(read_file(shared + "/ontologies/eco-basic.owl"),
                                                    "Knowledge_Bases/eco-basic.owl");
    return dictionary;
}

// `copies` copies of eco-basic's things: every URI and the local-name label renamed per copy,
// the other labels as they are.
inline const ThingMap& eco_copies(std::size_t copies) {
    static std::map<std::size_t, ThingMap> made;
    auto& base = made[copies];
    if (base.empty()) {
        for (std::size_t k = 0; k < copies; ++k) {
            const auto tag = "ECO" + std::to_string(k) + "_";
            for (const auto& [uri, thing] : eco_basic().things) {
                auto copy = thing;
                for (auto& label : copy.words) {
                    label = replace_all(label, "ECO_", tag);
                }
                base.emplace(replace_all(uri, "ECO_", tag), std::move(copy));
            }
        }
    }
    return base;
}

inline const std::string& chapter() {
    static const auto text =
        read_file(shared + "/texts/cell-biology-openstax-biology2e-ch4-cell-structure.txt");
    return text;
}

} // namespace varnelo::bench
