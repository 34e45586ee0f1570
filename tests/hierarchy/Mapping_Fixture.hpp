/*
 * Shared setup for the mapping tests: it writes two small dictionary files into a folder and holds
 * the relation triples that the window, command-line and library tests all map against them, so
 * their expected rows match.
 */
#pragma once

#include "hierarchy/Tree_Creation.hpp"
#include "platform/Files.hpp"

#include <filesystem>

namespace varnelo::testing {

// Two resources that both know "cell"; "beast" is only a second label; "tissue" and "dog" are
// known to neither.
inline void write_mapping_dictionaries(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // The subclassof links run nucleus, organelle, structure, cell, so a term found here carries
    // that line of labels up to cell.
    write_file_atomically(folder / "bio (4).json", R"({
        "http://bio#Cell": {"words": ["cell", "Cells"], "category": "Classes",
                            "subclassof": ["http://www.w3.org/2002/07/owl#Thing"]},
        "http://bio#Structure": {"words": ["structure"], "category": "Classes",
                                 "subclassof": ["http://bio#Cell"]},
        "http://bio#Organelle": {"words": ["organelle"], "category": "Classes",
                                 "subclassof": ["http://bio#Structure"]},
        "http://bio#Nucleus": {"words": ["nucleus"], "category": "Classes",
                               "subclassof": ["http://bio#Organelle"]},
        "PREFIX": {"http://bio#": "bio"}})");
    write_file_atomically(folder / "zoo (2).json", R"({
        "http://zoo#Cell": {"words": ["cell"], "category": "Classes", "subclassof": []},
        "http://zoo#Animal": {"words": ["animal", "beast"], "category": "Classes"},
        "PREFIX": {"http://zoo#": "zoo"}})");
}

// The first child is padded and capitalised, yet every expected row shows it as plain cell.
inline const std::vector<RelationTriple> mapping_relations{
    {"  Cell ", "part of", "tissue"}, {"dog", "is", "beast"}, {"nucleus", "is", "organelle"}};

} // namespace varnelo::testing
