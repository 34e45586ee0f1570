#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace varnelo {

// What the resource manager does to files; its window is Base_Addition_Window.

// `f` when nothing exists at that path; otherwise the first free "<path without extension>_<n>
// <extension>" for n = 1, 2, ... The extension is the last component's text from its last "."
// on, a leading dot not counting; a path without one gets the number at its end.
std::string nextnonexistent(const std::string& f);

// An upload is Turtle when its path contains ".ttl" anywhere.
bool is_turtle(std::string_view path);

// The name an upload is stored under: its file name up to the last "." (a leading dot not
// counting), so "/home/me/onto.v2/pizza.owl" gives "pizza".
std::string upload_stem(std::string_view path);

// Copies the chosen file to nextnonexistent("Knowledge_Bases/<stem>") and returns that path.
std::string store_upload(const std::string& chosen);

// Runs `converter_command` with the arguments "--from" "ttl" "--to" "xml" "-o" DIR and the
// chosen path, DIR being a fresh folder, then moves the "<stem>.xml" it leaves there to
// nextnonexistent(nextnonexistent("Knowledge_Bases/<stem>") + ".xml") and returns that path.
// No existing file is ever overwritten. A converter that cannot be started, exits with a
// failure, overruns `time_limit` or leaves no output fails the upload, and nothing is stored.
std::string store_turtle_upload(const std::string& chosen, const std::string& converter_command,
                                std::chrono::seconds time_limit);

// Deletes every file in Knowledge_Bases, then every file in Dictionaries; sub-folders stay.
void empty_resource_folders();

} // namespace varnelo
