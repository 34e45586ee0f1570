#pragma once

#include "platform/Files.hpp"
#include "resources/Resource_Dictionary.hpp"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace varnelo {

// The merged view of the ticked dictionaries.
struct SelectedBases {
    ThingMap base;    // URI to record; a later file's record wins, the first position stays
    PrefixMap prefix; // a later file wins on equal keys
    // Resource name to that file's URIs in file order, one entry per file, in selection order.
    ordered_map<std::string, std::vector<std::string>> base1;
};

// The names whose tick state is 1, in list order.
std::vector<std::string> Select(const std::vector<int>& check,
                                const std::vector<std::string>& users);

// Deletes the named files of `folder` without asking. A file that cannot be removed is reported
// to `errors` and does not keep the others from going.
void delete_dictionaries(const std::vector<std::string>& names,
                         const std::filesystem::path& folder = "Dictionaries",
                         std::ostream& errors = std::cerr);

// Loads the named files of `folder` in order, writing "Bases Selected:  <resource name>" for
// each to `progress`. Any file that cannot be read, is not JSON or lacks "PREFIX" fails the
// whole call.
SelectedBases choose_dict(const std::vector<std::string>& selected_bases,
                          const std::filesystem::path& folder = dictionaries_folder,
                          std::ostream& progress = std::cout);

} // namespace varnelo
