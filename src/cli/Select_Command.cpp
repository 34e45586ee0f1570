#include "cli/Commands.hpp"
#include "platform/Files.hpp"
#include "resources/Base_Selection.hpp"

#include <iostream>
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

        // Written as it goes: a document tree of a large selection would cost more than
        // reading it did.
        JsonWriter out(2, JsonForm::utf8);
        out.open_object();
        out.key("base");
        out.open_object();
        for (const auto& [uri, record] : selected.base) {
            out.key(uri);
            write_thing(out, record);
        }
        out.close_object();
        out.key("prefix");
        out.open_object();
        for (const auto& [key, name] : selected.prefix) {
            out.key(key);
            out.string(name);
        }
        out.close_object();
        out.key("base1");
        out.open_object();
        for (const auto& [name, uris] : selected.base1) {
            out.key(name);
            out.string_array(uris);
        }
        out.close_object();
        out.close_object();
        std::cout << out.take() << '\n';
    });
}

} // namespace varnelo::cli
