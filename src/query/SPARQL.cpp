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

// Where the markup opened at `at` ("<?", "<!--", "<!DOCTYPE ... [ ... ]>") ends, or npos.
std::size_t end_of_prologue_markup(std::string_view text, std::size_t at) {
    if (text.substr(at).starts_with("<?")) {
        const auto end = text.find("?>", at);
        return end == std::string_view::npos ? end : end + 2;
    }
    if (text.substr(at).starts_with("<!--")) {
        const auto end = text.find("-->", at);
        return end == std::string_view::npos ? end : end + 3;
    }
    // A document type declaration; its internal subset holds markup of its own.
    const auto close = text.find('>', at);
    const auto subset = text.find('[', at);
    if (close == std::string_view::npos || subset == std::string_view::npos || close < subset) {
        return close == std::string_view::npos ? close : close + 1;
    }
    auto end = text.find(']', subset);
    while (end != std::string_view::npos && ++end < text.size() &&
           (text[end] == ' ' || text[end] == '\t' || text[end] == '\r' || text[end] == '\n')) {
    }
    return end < text.size() && text[end] == '>' ? end + 1 : std::string_view::npos;
}

// The document up to its root's start tag, the root closed right after it: all the prefixes
// need, where parsing and writing out the whole of a 100 MB ontology took seconds and a
// gigabyte. Text whose root start tag cannot be told apart goes whole to the parser, as before.
std::string root_start_document(const std::string& text) {
    std::size_t at = text.find('<');
    while (at != std::string::npos && at + 1 < text.size() &&
           (text[at + 1] == '?' || text[at + 1] == '!')) {
        const auto end = end_of_prologue_markup(text, at);
        if (end == std::string::npos) {
            return text;
        }
        at = text.find('<', end);
    }
    if (at == std::string::npos) {
        return text;
    }
    char quote = 0;
    for (auto end = at + 1; end < text.size(); ++end) {
        const char c = text[end];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            if (text[end - 1] == '/') {
                return text;
            }
            const auto name_end = text.find_first_of(" \t\r\n/>", at + 1);
            return text.substr(0, end + 1) + "\n</" + text.substr(at + 1, name_end - at - 1) +
                   ">\n";
        }
    }
    return text;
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
    const std::string serialised =
        serialised_text(root_start_document(read_file(file)), file.string());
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
