#pragma once

#include "hierarchy/Hierarchy_Prediction.hpp"
#include "platform/Table_Reader.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// The saved definitions of a terms table: every definition top to bottom (all of them are
// tagged together), and each term's definition, a later row of a term replacing an earlier one.
struct SavedDefinitions {
    std::vector<std::string> definitions;
    DefinitionMap by_term;
};

// The term is a row's first cell, whatever its heading; the definition is its cell under
// "Definition". A missing cell counts as "0". None when the table has no "Definition" column.
std::optional<SavedDefinitions> saved_definitions(const Table& table);

// Relations of the user's text, over the word classes of the whole text.
std::vector<RelationTriple> relations_from_text(std::string_view input_string);

// Relations of saved definitions, over the word classes of all definitions joined by blanks.
std::vector<RelationTriple> relations_from_definitions(const SavedDefinitions& saved);

} // namespace varnelo
