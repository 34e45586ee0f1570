#pragma once

#include "analysis/Pos_Grouping.hpp"
#include "hierarchy/Tree_Creation.hpp"
#include "platform/Ordered_Map.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// Term to its definition, in the order of the terms table.
using DefinitionMap = ordered_map<std::string, std::string>;

// The copula phrases, in the order they are tried.
const std::vector<std::string>& copula_list();

// Genus-species and whole-part relations of a free text: copula relations sentence by sentence,
// then the Hearst relations of the whole text. Only "is", "part of" and "instance of" are
// produced; nothing is de-duplicated.
std::vector<RelationTriple> class_subclass(const PosGroups& POS_dict, std::string_view text);
// The same over saved definitions: each term is the child of its definition's copula relation,
// then the Hearst relations of all definitions run together.
std::vector<RelationTriple> class_subclass(const PosGroups& POS_dict, const DefinitionMap& text);

// Every copula of `copulas` that occurs in the sentence, tried in turn.
std::vector<RelationTriple> triple_extract_text(std::string_view sentence,
                                                const std::vector<std::string>& copulas,
                                                const PosGroups& POS_dict);

struct LabelledParent {
    std::string label;
    std::string parent;
};
// The first copula of the list that occurs in a lower-cased definition, and what follows it.
std::optional<LabelledParent> triple_extract_dict(std::string_view definition,
                                                  const std::vector<std::string>& copulas,
                                                  const PosGroups& POS_dict);

// "X, Y and other Z", "Z such as X and Y", "such Z as X" and their relatives.
std::vector<RelationTriple> find_Hearst(std::string_view text, const PosGroups& POS_dict);

} // namespace varnelo
