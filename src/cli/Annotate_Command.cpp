/*
 * Implements the "annotate" command line subcommand, which mirrors the window's annotation of a
 * text file. It prints the rebuilt text, each link's span in code points, the matched things with
 * their prefixes, the coverage lines, the named-entity lines and the time taken as JSON.
 */
#include "annotation/Annotation.hpp"
#include "cli/Commands.hpp"
#include "platform/Text.hpp"

#include <algorithm>
#include <memory>

namespace varnelo::cli {

namespace {

struct AnnotateOptions {
    std::vector<std::string> dictionaries;
    std::string text_file;
};

// Counts UTF-8 code points by skipping continuation bytes; e.g. "aé", three bytes, counts 2.
std::size_t code_points(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !is_continuation_byte(c); }));
}

void run_annotate(const AnnotateOptions& options) {
    const auto text = read_text(options.text_file);
    // Progress lines go to stderr: stdout carries the JSON result.
    const auto selected = choose_dict(options.dictionaries, "Dictionaries", std::cerr);
    const auto run = annotation_run(text, selected, std::cerr);

    std::string shown;
    ordered_json links = ordered_json::array();
    for (const auto& piece : run.text_runs) {
        // Offsets are taken in code points of the text built so far, before the piece is appended.
        // For example, a plain run "The " followed by a link "pizza" gives the link start 4 and
        // end 9.
        const auto start = code_points(shown);
        shown += piece.text;
        if (!piece.uri.empty()) {
            links.push_back({{"key", piece.key},
                             {"uri", piece.uri},
                             {"start", start},
                             {"end", start + code_points(piece.text)}});
        }
    }
    ordered_json matched = ordered_json::array();
    for (const auto& [key, record] : run.analysis.All_Match) {
        matched.push_back({{"key", key},
                           {"uri", record.uri},
                           {"prefix", prefix_label(record.uri, selected.prefix)}});
    }
    ordered_json lines = ordered_json::array();
    for (const auto& line : run.named_entity_lines) {
        lines.push_back(to_json(line));
    }

    ordered_json out = ordered_json::object();
    // With no exact match there are no runs, so the text as read is printed, and the links stay
    // empty.
    out["text"] = run.text_runs.empty() ? run.text : shown;
    out["links"] = links;
    out["matched"] = matched;
    out["coverage"] = coverage_texts(run.coverage, run.word_count);
    out["named_entity_lines"] = lines;
    out["time_taken"] = run.time_taken;
    print_json(out);
}

} // namespace

void add_annotate_command(CLI::App& app) {
    auto options = std::make_shared<AnnotateOptions>();
    auto* cmd = app.add_subcommand(
        "annotate", "Annotate a text file as \"Annotate Text\" does: the rebuilt text with its "
                    "links, the matched things with their prefixes, coverage and named entities");
    // Unlike analyze, at least one dictionary is required here.
    cmd->add_option("--dict", options->dictionaries,
                    "dictionary file name, e.g. \"pizza (97).json\"; repeat for several")
        ->required()
        ->allow_extra_args(false);
    cmd->add_option("textfile", options->text_file, "the text to annotate (UTF-8)")->required();
    cmd->callback([options] { run_annotate(*options); });
}

} // namespace varnelo::cli
