#pragma once

// The tagged Brown corpus, read and mapped to Penn Treebank tags, for training and measuring
// the tagger.

#include "platform/nlp/Nlp.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::nlp {

// A token of the corpus as written: word and Brown tag ("Atlanta's", "np$").
struct BrownToken {
    std::string word;
    std::string tag;
};
using BrownSentence = std::vector<BrownToken>;

// One corpus file: a sentence per non-blank line, tokens "word/tag" separated by blanks.
std::vector<BrownSentence> read_brown_file(const std::filesystem::path& file);

// The sentence in Penn Treebank tokens and tags: possessives and clitics split off, negations
// split (can't -> ca n't), "$100" -> $ 100. std::nullopt for a sentence that cannot be mapped
// faithfully (untagged "nil" tokens, contractions that do not split at an apostrophe).
std::optional<std::vector<TaggedToken>> brown_to_penn(const BrownSentence& sentence);

// The Penn Treebank tag of a punctuation token, taken from the token itself; empty when the
// token is not punctuation.
std::string punctuation_tag(std::string_view token);

// The corpus files c[a-r]NN of a corpus folder, in name order; the error names the folder.
std::vector<std::filesystem::path> brown_corpus_files(const std::filesystem::path& folder);

// Every tenth file (the 10th, 20th, ...) is held out of training to measure the tagger on.
inline bool is_held_out(std::size_t file_number) {
    return file_number % 10 == 9;
}

// The mapped sentences of the held-out files, or of all the others.
std::vector<std::vector<TaggedToken>> read_brown_split(const std::filesystem::path& folder,
                                                       bool held_out);

} // namespace varnelo::nlp
