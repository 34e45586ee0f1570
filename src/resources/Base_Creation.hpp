#pragma once

#include "resources/Resource_Dictionary.hpp"

#include <cstddef>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// Parses XML leniently (a malformed document is repaired as far as the parser can; entities are
// expanded, external ones are never fetched) and writes it back as the text the extraction rules
// read: the XML declaration line, any DOCTYPE, comments or processing instructions before the
// root each on a line, then the root. Start tags stay on one line with ordinary attributes before
// namespace declarations, childless elements close with "/>", and every run of white space
// between tags becomes one line break (or one blank when it holds none). Fails, naming `origin`,
// when the text has no root element at all.
std::string serialised_text(std::string_view xml_text, std::string_view origin);

// A namespace declaration of the root start tag, read as the prefix displays read it: the third
// piece of the serialised text cut at every "<" (the root start tag when only the XML
// declaration precedes the root), split at white space, its first three pieces skipped (the
// element name, xml:base and the default namespace in a file saved by the usual ontology
// editors); each piece loses everything up to its first ":" and is split at its first "=".
// Pieces without "=" declare no prefix and are left out.
struct RootDeclaration {
    std::string_view prefix;
    std::string_view value; // quoted, as written
    bool last = false;      // the tag's last piece, which still carries its closing ">"
};
std::vector<RootDeclaration> root_declarations(std::string_view serialised);

// The "PREFIX" map from the root start tag of serialised text: namespace key (the namespace after
// its first "//") to prefix name. The element name and the first two attributes are skipped.
PrefixMap prefix_map(std::string_view serialised);

// One thing from the lines of its element's serialised text (the first line is its start tag).
// `about` is its URI as serialised; `category` one of the four category strings.
ThingRecord read_thing(const std::vector<std::string>& lines, std::string_view about,
                       std::string_view category, std::string_view base_name);

// The resource dictionary of an RDF/XML text, without touching any file; `base_name` becomes
// every record's "source_name".
ResourceDictionary convert_ontology(std::string_view xml_text, std::string_view base_name);

// The stem a dictionary is named after: `base_name` without "Knowledge_Bases/" (or "\"), cut at
// its last ".". Refuses a name that would place the dictionary outside the Dictionaries folder.
std::string dictionary_stem(std::string_view base_name);

struct DictionaryWritten {
    std::string file_name; // in Dictionaries, e.g. "pizza (97).json"
    std::size_t things = 0;
};

// Converts the ontology at `base_name` (relative to the working directory, for example
// "Knowledge_Bases/pizza") into its dictionary in "Dictionaries", replacing a file of the same
// name. Writes the thing count and `base_name`, one line each, to `progress`. When `base_name`
// cannot be read, "<base_name without any .xml>" and then "<base_name>.xml" are tried.
DictionaryWritten create_dictionary(const std::string& base_name,
                                    std::ostream& progress = std::cout);

} // namespace varnelo
