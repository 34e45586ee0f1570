/*
 * Registers the "tag" subcommand, which splits a text file into sentences of tokens and prints the
 * part-of-speech tags that nlp::pos_tag gives each sentence. The splitting uses the nlp
 * tokenizers, or, with --tokenized, one sentence per line as pre_tokenized reads it.
 */
#include "cli/Commands.hpp"
#include "platform/nlp/Nlp.hpp"

#include <memory>
#include <sstream>

namespace varnelo::cli {

namespace {

struct TagOptions {
    std::string file;
    bool tokenized = false;
};

// One sentence per line, tokens separated by blanks, taken as they are; blank lines hold none.
std::vector<std::vector<std::string>> pre_tokenized(const std::string& text) {
    std::vector<std::vector<std::string>> sentences;
    std::istringstream lines(text);
    // For the text "a  b", an empty line, then " c", the result is [["a","b"],["c"]]: runs of
    // blanks separate tokens and the empty line adds no sentence.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> sentence;
        for (std::string word; words >> word;) {
            sentence.push_back(word);
        }
        if (!sentence.empty()) {
            sentences.push_back(std::move(sentence));
        }
    }
    return sentences;
}

} // namespace

void add_tag_command(CLI::App& app) {
    auto options = std::make_shared<TagOptions>();
    auto* cmd = app.add_subcommand(
        "tag", "Split a text file into sentences and words and print their Penn Treebank "
               "part-of-speech tags: [[[token, tag], ...], ...]");
    cmd->add_flag("--tokenized", options->tokenized,
                  "each line of the file is one sentence of blank-separated tokens");
    cmd->add_option("TEXTFILE", options->file, "UTF-8 text file")->required();
    cmd->callback([options] {
        const auto text = read_text(options->file);
        std::vector<std::vector<std::string>> sentences;
        if (options->tokenized) {
            sentences = pre_tokenized(text);
        } else {
            // Each sentence from sent_tokenize is tokenized on its own, so no token spans two
            // sentences.
            for (const auto& sentence : nlp::sent_tokenize(text)) {
                sentences.push_back(nlp::word_tokenize(sentence));
            }
        }
        ordered_json result = ordered_json::array();
        for (const auto& sentence : sentences) {
            ordered_json tagged = ordered_json::array();
            // Each sentence is tagged in one call and prints as its own array of [token, tag]
            // pairs.
            for (const auto& [token, tag] : nlp::pos_tag(sentence)) {
                tagged.push_back({token, tag});
            }
            result.push_back(std::move(tagged));
        }
        print_json(result);
    });
}

} // namespace varnelo::cli
