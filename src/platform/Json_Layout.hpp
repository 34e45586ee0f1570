#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace varnelo {

using ordered_json = nlohmann::ordered_json;

// The layout every resource dictionary is written in: 4-space indent, one member or element per
// line, ": " between key and value, empty lists as [], and pure ASCII, every other character as
// a \u escape (a surrogate pair beyond the Basic Multilingual Plane). Identical input gives
// identical bytes, which lets users diff re-converted dictionaries.
std::string dump_dictionary_json(const ordered_json& value);

// Adds a member whose key the caller knows to be new. `object[key] = value` first searches the
// members one by one, which makes building an object of n members cost n^2: an ontology's
// dictionary has tens of thousands.
void append_new_member(ordered_json& object, std::string key, ordered_json value);

} // namespace varnelo
