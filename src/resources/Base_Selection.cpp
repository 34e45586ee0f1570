/*
 * Turns tick states into a list of chosen names, deletes dictionary files, and merges chosen
 * dictionaries into one SelectedBases. choose_dict reads each file in turn, keeps its URI list
 * under its resource name, and folds its records and prefixes into the running maps, so later
 * files override earlier ones.
 */
#include "resources/Base_Selection.hpp"

#include <system_error>

namespace varnelo {

std::vector<std::string> Select(const std::vector<int>& check,
                                const std::vector<std::string>& users) {
    std::vector<std::string> selected;
    // Stops at the shorter list. For example, check {1,0,1} with users {a,b} gives {a}, and only a
    // state of exactly 1 selects.
    for (std::size_t i = 0; i < check.size() && i < users.size(); ++i) {
        if (check[i] == 1) {
            selected.push_back(users[i]);
        }
    }
    return selected;
}

void delete_dictionaries(const std::vector<std::string>& names, const std::filesystem::path& folder,
                         std::ostream& errors) {
    for (const auto& name : names) {
        std::error_code error;
        // The error_code overload reports failures instead of throwing. A file that is already
        // absent is not an error here, so it is not reported.
        std::filesystem::remove(folder / name, error);
        if (error) {
            errors << "Delete: " << (folder / name).string() << ": " << error.message()
                   << std::endl;
        }
    }
}

SelectedBases choose_dict(const std::vector<std::string>& selected_bases,
                          const std::filesystem::path& folder, std::ostream& progress) {
    SelectedBases result;
    for (const auto& file_name : selected_bases) {
        auto dictionary = read_resource_dictionary(folder / file_name);
        const auto name = resource_name(file_name);
        progress << "Bases Selected: " << ' ' << name << std::endl;

        // The URIs are copied out before the records are moved away below, because the move leaves
        // dictionary.things unusable for this list.
        std::vector<std::string> uris;
        uris.reserve(dictionary.things.size());
        for (const auto& [uri, record] : dictionary.things) {
            uris.push_back(uri);
        }
        // The first dictionary is the selection as it stands: merging it record by record would
        // only copy a large dictionary into a map of the same order.
        if (result.base.empty()) {
            result.base = std::move(dictionary.things);
        } else {
            for (auto it = dictionary.things.begin(); it != dictionary.things.end(); ++it) {
                // Replacing an existing key keeps its first position in the ordered map while
                // taking the later file's record.
                result.base.insert_or_assign(it->first, std::move(it.value()));
            }
        }
        result.base1.insert_or_assign(name, std::move(uris));
        for (const auto& [key, prefix] : dictionary.prefix) {
            result.prefix.insert_or_assign(key, prefix);
        }
    }
    return result;
}

} // namespace varnelo
