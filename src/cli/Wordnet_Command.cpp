/*
 * Registers the "wordnet" subcommand, which prints for one word the lemma names of each of its
 * synsets, its noun base form, its plural, and its singular, or null when nlp::singular_noun gives
 * none.
 */
#include "cli/Commands.hpp"
#include "platform/nlp/Nlp.hpp"

#include <memory>

namespace varnelo::cli {

void add_wordnet_command(CLI::App& app) {
    auto word = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand(
        "wordnet", "Print what WordNet and the inflection rules say of a word: {\"synset_lemmas\": "
                   "[[lemma names of each synset], ...], \"noun_base\", \"plural\", "
                   "\"singular\" (null when the word is not a plural noun)}");
    cmd->add_option("WORD", *word, "an English word or multi-word term")->required();
    cmd->callback([word] {
        ordered_json lemmas = ordered_json::array();
        // There is one inner array per synset, in the order nlp::synsets returns them, so a word
        // with no synsets prints an empty array.
        for (const auto& synset : nlp::synsets(*word)) {
            lemmas.push_back(synset.lemma_names);
        }
        const auto singular = nlp::singular_noun(*word);
        print_json({{"synset_lemmas", lemmas},
                    {"noun_base", nlp::lemmatize_noun(*word)},
                    {"plural", nlp::plural_noun(*word)},
                    {"singular", singular ? ordered_json(*singular) : ordered_json(nullptr)}});
    });
}

} // namespace varnelo::cli
