#include "query/SPARQL.hpp"

#include "platform/Files.hpp"
#include "platform/Ordered_Map.hpp"
#include "resources/Base_Creation.hpp"

#include <stdexcept>

namespace varnelo::query {

namespace {

std::string without_quotes_and_brackets(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != '"' && c != '\'' && c != '<' && c != '>') {
            out += c;
        }
    }
    return out;
}

} // namespace

QueryState& query_state() {
    static QueryState state;
    return state;
}

std::vector<std::filesystem::path> files_to_query(const QueryState& state) {
    if (state.uploaded_file) {
        return {*state.uploaded_file};
    }
    std::vector<std::filesystem::path> files;
    for (const auto& name : state.loaded_files) {
        files.push_back(knowledge_bases_folder / name);
    }
    return files;
}

std::vector<std::string> prefix_lines(const std::filesystem::path& file) {
    const std::string serialised = serialised_text(read_file(file), file.string());
    ordered_map<std::string, std::string> prefix_of_iri;
    for (const auto& declaration : root_declarations(serialised)) {
        // Everything after the first "=" is the IRI, which may hold "=" itself.
        prefix_of_iri.insert_or_assign(without_quotes_and_brackets(declaration.value),
                                       std::string(declaration.prefix));
    }
    std::vector<std::string> lines;
    for (const auto& [iri, prefix] : prefix_of_iri) {
        lines.push_back(prefix + ": " + iri);
    }
    return lines;
}

std::string store_query_upload(const std::filesystem::path& chosen) {
    const auto name = chosen.filename();
    if (name.empty() || name == "." || name == "..") {
        throw std::runtime_error(chosen.string() + ": not a file name to store in " +
                                 knowledge_bases_folder.string());
    }
    std::filesystem::create_directories(knowledge_bases_folder);
    write_file_atomically(knowledge_bases_folder / name, read_file(chosen));
    return name.string();
}

} // namespace varnelo::query
