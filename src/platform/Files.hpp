#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// The three folders under the working directory that every window and command reads and writes.
inline const std::filesystem::path dictionaries_folder = "Dictionaries";
inline const std::filesystem::path knowledge_bases_folder = "Knowledge_Bases";
inline const std::filesystem::path results_folder = "Results";

// Writes `content` to a temporary file beside `target`, then renames it over the target, so a
// crash or a full disk never leaves a half-written file and a failed write keeps the old one.
void write_file_atomically(const std::filesystem::path& target, std::string_view content);

// Whole file as bytes; the error names the file.
std::string read_file(const std::filesystem::path& path);

// Entry names of a folder in the order the file system gives them (not sorted): the check-lists
// show resources in exactly this order, and selection order follows it.
std::vector<std::string> list_folder(const std::filesystem::path& folder);

} // namespace varnelo
