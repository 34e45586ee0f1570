/*
 * Implements the "analyze" command line subcommand. It reads a UTF-8 text file, optionally loads
 * dictionaries, and runs the same matching, coverage and candidate extraction as the window. It
 * then prints every intermediate result as one JSON object on stdout, while progress lines go to
 * stderr. read_text is shared with the annotate subcommand.
 */
#include "analysis/Candidate_Extraction.hpp"
#include "cli/Commands.hpp"
#include "platform/Files.hpp"
#include "platform/Text.hpp"
#include "resources/Base_Selection.hpp"

#include <memory>
#include <stdexcept>

namespace varnelo::cli {

// Ensures a final line break, as the text box content has one; e.g. "a b" becomes "a b\n", and an
// empty file becomes "\n".
std::string read_text(const std::string& path) {
    auto text = read_file(path);
    require_utf8(path, text);
    if (text.empty() || text.back() != '\n') {
        text.push_back('\n');
    }
    return text;
}

namespace {

struct AnalyzeOptions {
    std::vector<std::string> dictionaries;
    bool partial = false;
    std::string text_file;
};

// Each row is a three-element array [display name, percentage, count] rather than an object.
ordered_json coverage_rows_json(const std::vector<CoverageRow>& rows) {
    ordered_json out = ordered_json::array();
    for (const auto& row : rows) {
        out.push_back({row.display_name, row.percentage, row.count});
    }
    return out;
}

void run_analyze(const AnalyzeOptions& options) {
    const auto text = read_text(options.text_file);
    // Progress lines go to stderr: stdout carries the JSON result.
    const auto selected = options.dictionaries.empty()
                              ? SelectedBases{}
                              : choose_dict(options.dictionaries, dictionaries_folder, std::cerr);
    // The words are split once and used both for the candidates and for the cleaned word count.
    const auto words = text_words(text);
    const auto capitalised = capitalised_words(text);
    const auto analysis = all_functions(text, selected.base, selected.base1, std::cerr);
    const auto terms = extract_candidates(analysis, text, words, capitalised);

    ordered_json out = ordered_json::object();
    out["Exact_Match"] = to_json(analysis.Exact_Match);
    out["All_Match"] = to_json(analysis.All_Match);
    out["POS_dict"] = to_json(analysis.POS_dict);
    out["entire_POS"] = to_json(analysis.entire_POS);
    out["Unmatched"] = analysis.Unmatched;
    out["occurences"] = to_json(analysis.occurences);
    out["coverage"] = to_json(analysis.coverage);
    out["coverage_rows"] = coverage_rows_json(coverage_percentage(analysis.coverage));
    out["word_count"] = cleaned_word_count(words);
    out["capitalised"] = capitalised;
    out["classes"] = terms.candidates.classes;
    out["relations"] = terms.candidates.relations;
    out["instances"] = terms.candidates.instances;
    out["class_counts"] = to_json(terms.class_counts);
    out["relation_counts"] = to_json(terms.relation_counts);
    out["instance_counts"] = to_json(terms.instance_counts);
    // Partial matching is a separate search over the unmatched words, run only when --partial is
    // given.
    if (options.partial) {
        out["partial"] =
            to_json(partial_new(analysis.Unmatched, selected.base, analysis.All_Match, std::cerr));
    }
    print_json(out);
}

} // namespace

// The options live in a shared_ptr so the callback, which runs after parsing, reads the values
// CLI11 filled in. allow_extra_args(false) makes each --dict take one name, so several
// dictionaries need the option repeated.
void add_analyze_command(CLI::App& app) {
    auto options = std::make_shared<AnalyzeOptions>();
    auto* cmd = app.add_subcommand(
        "analyze", "Annotate a text file against dictionaries of Dictionaries/ as \"Annotate "
                   "Text\" would, and print matches, coverage, parts of speech and candidates");
    cmd->add_option("--dict", options->dictionaries,
                    "dictionary file name, e.g. \"pizza (97).json\"; repeat for several "
                    "(none: analyse without resources)")
        ->allow_extra_args(false);
    cmd->add_flag("--partial", options->partial, "also find partial matches of unmatched words");
    cmd->add_option("textfile", options->text_file, "the text to analyse (UTF-8)")->required();
    cmd->callback([options] { run_analyze(*options); });
}

} // namespace varnelo::cli
