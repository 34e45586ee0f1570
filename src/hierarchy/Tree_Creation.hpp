#pragma once

#include "platform/Table_Reader.hpp"

#include <ctime>
#include <filesystem>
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

} // namespace varnelo
