#pragma once

// What the query window keeps and reads besides running SPARQL: the query state shared by every
// query window, the files a local run goes over, the prefix lines shown for a loaded file, and
// the copy of an uploaded file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::query {

inline const std::filesystem::path knowledge_bases_folder = "Knowledge_Bases";

// Kept for the whole program run and shared by every query window: a query window that is
// refreshed or opened anew runs on what the last "Load KG" or "Upload KG" chose.
struct QueryState {
    // The names ticked at the last "Load KG", in folder listing order.
    std::vector<std::string> loaded_files;
    // The path chosen at the last "Upload KG", where it was chosen from; none after "Load KG".
    std::optional<std::string> uploaded_file;
};

QueryState& query_state();

// The files a local run goes over: the uploaded file when there is one, otherwise each loaded
// file in Knowledge_Bases. Empty when neither is set.
std::vector<std::filesystem::path> files_to_query(const QueryState& state);

// The prefixed namespace declarations of the root start tag of an RDF/XML file, as
// "prefix: namespace IRI" lines: the element name and the first two attributes (xml:base and the
// default namespace, in a file saved by the usual ontology editors) are skipped, a piece that
// declares nothing is skipped, and a later prefix of the same IRI replaces the earlier one in the
// earlier one's place. A file that cannot be read or has no root element is an error naming it.
std::vector<std::string> prefix_lines(const std::filesystem::path& file);

// Copies the chosen file into Knowledge_Bases under its own file name, replacing a file of that
// name, and returns that name.
std::string store_query_upload(const std::filesystem::path& chosen);

} // namespace varnelo::query
