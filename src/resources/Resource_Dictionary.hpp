#pragma once

#include "platform/Json_Layout.hpp"
#include "platform/Ordered_Map.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// One thing of an ontology, as stored in its resource dictionary. words[0] is the display label
// everywhere; the relation lists hold URIs, not labels.
struct ThingRecord {
    std::vector<std::string> words;
    std::vector<std::string> types;
    std::vector<std::string> subclassof;
    std::vector<std::string> subpropertyof;
    std::vector<std::string> inverseof;
    std::vector<std::string> comment;
    std::vector<std::string> domain;
    std::vector<std::string> range;
    std::string category;
    std::string source_name;

    bool operator==(const ThingRecord&) const = default;
};

inline constexpr std::string_view category_object_property = "Object Property";
inline constexpr std::string_view category_datatype_property = "Datatype Property";
inline constexpr std::string_view category_class = "Classes";
inline constexpr std::string_view category_individual = "Named Individual";
inline constexpr std::string_view category_description = "Description";

using ThingMap = ordered_map<std::string, ThingRecord>;
// Namespace key (the namespace URI after its first "//") to prefix name.
using PrefixMap = ordered_map<std::string, std::string>;

// The JSON file of one knowledge resource: one member per thing URI, then "PREFIX".
struct ResourceDictionary {
    ThingMap things;
    PrefixMap prefix;
};

// The record as an object of the dictionary layout.
void write_thing(JsonWriter& out, const ThingRecord& record);

// The dictionary in its file layout (see Json_Layout.hpp). Fails when a text is not UTF-8.
std::string dictionary_text(const ResourceDictionary& dictionary);

// Fails, naming `origin`, when the text is not JSON, not an object, or lacks "PREFIX".
ResourceDictionary parse_resource_dictionary(std::string_view json_text, std::string_view origin);

ResourceDictionary read_resource_dictionary(const std::filesystem::path& path);
// Atomic, in the dictionary layout.
void write_resource_dictionary(const std::filesystem::path& path,
                               const ResourceDictionary& dictionary);

// "<stem> (<count>).json"
std::string dictionary_file_name(std::string_view stem, std::size_t thing_count);
// The file name with every ".json" removed: "pizza (12)".
std::string resource_name(std::string_view file_name);
// The text before the blank that precedes the last "(": "pizza".
std::string display_name(std::string_view resource_name);
// The number between the last "(" and the last ")", if there is one.
std::optional<std::uint64_t> thing_count(std::string_view resource_name);

// The name a URI gives its thing when no record of the selection can: the text after the last
// "#" (or, without one, the last "/").
std::string uri_local_name(const std::string& uri);

// "words"[0] of the URI's record, or its local name when the selection holds no label for it.
std::string display_label(const std::string& uri, const ThingMap& base);

} // namespace varnelo
