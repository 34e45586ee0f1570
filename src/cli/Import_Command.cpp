/*
 * Registers the "import" subcommand, which prints the text import_document extracts from a
 * document as one JSON string, so its line breaks and quotes arrive escaped.
 */
#include "cli/Commands.hpp"
#include "documents/Document_Import.hpp"

#include <memory>

namespace varnelo::cli {

void add_import_command(CLI::App& app) {
    auto file = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand(
        "import", "Print the text that \"Upload Text\" would put into the text box, as a JSON "
                  "string (.txt, .rtf, .docx, .pdf, .doc; other extensions give \"\")");
    cmd->add_option("FILE", *file, "the document")->required();
    cmd->callback([file] { print_json(import_document(*file)); });
}

} // namespace varnelo::cli
