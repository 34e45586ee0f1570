#include "cli/Commands.hpp"
#include "platform/Files.hpp"
#include "resources/Base_Selection.hpp"

#include <memory>

namespace varnelo::cli {

void add_select_command(CLI::App& app) {
    auto names = std::make_shared<std::vector<std::string>>();
    auto* cmd = app.add_subcommand(
        "select", "Load dictionaries of Dictionaries/ as the main window's selection would, and "
                  "print the merged view {\"base\", \"prefix\", \"base1\"}");
    cmd->add_option("names", *names, "dictionary file names, e.g. \"pizza (97).json\"")->required();
    cmd->callback([names] {
        // stdout carries the JSON result, so the progress lines go to stderr.
        const auto selected = choose_dict(*names, dictionaries_folder, std::cerr);

        ordered_json base = ordered_json::object();
        for (const auto& [uri, record] : selected.base) {
            append_new_member(base, uri, to_json(record));
        }
        ordered_json prefix = ordered_json::object();
        for (const auto& [key, name] : selected.prefix) {
            append_new_member(prefix, key, name);
        }
        ordered_json base1 = ordered_json::object();
        for (const auto& [name, uris] : selected.base1) {
            append_new_member(base1, name, uris);
        }
        print_json({{"base", base}, {"prefix", prefix}, {"base1", base1}});
    });
}

} // namespace varnelo::cli
