#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace varnelo {

using ordered_json = nlohmann::ordered_json;

// Resource dictionaries are written in one layout: 4-space indent, one member or element per
// line, ": " between key and value, empty lists as [], and pure ASCII. Identical input gives
// identical bytes, which lets users diff re-converted dictionaries.

// Appends `text` as a quoted JSON string in that layout's ASCII form: every character beyond
// ASCII, DEL and the control characters as a lower-case \u escape (a surrogate pair beyond the
// Basic Multilingual Plane), \b \f \n \r \t \" \\ as such. Fails when `text` is not UTF-8.
void append_ascii_json_string(std::string& out, std::string_view text);

// Adds a member whose key the caller knows to be new. `object[key] = value` first searches the
// members one by one, which makes building an object of n members cost n^2: an ontology's
// dictionary has tens of thousands.
void append_new_member(ordered_json& object, std::string key, ordered_json value);

} // namespace varnelo
