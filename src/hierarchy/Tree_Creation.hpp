#pragma once

#include "analysis/Pos_Grouping.hpp"
#include "platform/Table_Reader.hpp"
#include "resources/Base_Selection.hpp"
#include "resources/Class_Hierarchy.hpp"

#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// One discovered relation: the species, part or instance; the relation label; the genus or
// whole.
struct RelationTriple {
    std::string child;
    std::string relation;
    std::string parent;

    bool operator==(const RelationTriple&) const = default;
};

// The records of a triples or mapping table as relations: the first three cells are child,
// relation and parent, a missing cell is empty text, further cells are not used.
std::vector<RelationTriple> relation_rows(const Table& table);

// The relations CSV: the heading "Child", "Relation", "Parent", then one row per relation.
std::string relations_csv(const std::vector<RelationTriple>& relations);

// "Varnelo_Relations_%H%M%S_%m%d%Y.csv" for the given local time.
std::string relations_file_name(const std::tm& local_time);

// Writes `selection` to a new relations CSV in `results` (created when missing), named by
// `local_time`; returns its path.
std::filesystem::path write_new_relations(const std::vector<RelationTriple>& selection,
                                          const std::filesystem::path& results,
                                          const std::tm& local_time);

// Puts `selection` before the rows of an existing relations CSV and writes the file again in
// place. Returns false, leaving the file untouched, when its heading is not exactly "Child",
// "Relation", "Parent".
bool append_relations(const std::vector<RelationTriple>& selection,
                      const std::filesystem::path& file);

// What the term exploration window receives for the parents of selected relations.
struct ParentExploration {
    std::vector<std::string> terms; // candidate classes, then relations, then instances
    OccurrenceCounts counts;        // every candidate counted once, other words as in the text
    std::string text;               // the candidates joined by blanks
};

// Phrase building over the parent terms taken as sentences of one text (repeated parents
// repeated); the candidates and counts are written to `diagnostics`.
ParentExploration parent_exploration(const std::vector<std::string>& parents,
                                     std::ostream& diagnostics = std::cout);

// One term of a mapping row: lower-cased and trimmed, with the ancestry line (shifted form) of
// the thing whose first label it is, when one is found.
struct MappedTerm {
    std::string term;
    std::optional<AncestryLine> line;

    const std::string& iri() const { return line->uri.front(); }
};

// One row of the mapping table. A relation whose terms no selected resource knows gives one row
// with `kg` "None"; otherwise each selected resource that knows one of its terms gives a row,
// in selection order.
struct MappingRow {
    MappedTerm child;
    std::string relation;
    MappedTerm parent;
    std::string kg; // the resource name up to its "(", or "None"
};

// Looks up the child and parent of every relation among the things of the selected resources.
// A term is found only where it equals a thing's first label; the ancestry lines are written to
// `diagnostics`.
std::vector<MappingRow> map_relations(const std::vector<RelationTriple>& relations,
                                      const SelectedBases& selected,
                                      std::ostream& diagnostics = std::cout);

} // namespace varnelo
