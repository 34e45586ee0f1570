/*
 * Tests part-of-speech tagging from start to finish. Sentences go through word_tokenize and
 * pos_tag, and they must keep their tokens in order with the expected tags, punctuation included.
 * TaggerModel is checked three ways: a damaged file must fail to load with an error that names it,
 * training the same input twice must save identical bytes, and a reloaded model must tag as the
 * original does. missing_language_data must report each absent resource with its path and a hint
 * on how to get it.
 */
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/nlp/Language_Data.hpp"
#include "platform/nlp/Nlp.hpp"
#include "platform/nlp/Tagger.hpp"

#include <gtest/gtest.h>

namespace varnelo::nlp {
namespace {

// Keeps only the tag half of each token-tag pair, so a whole sentence's tags compare in one
// EXPECT_EQ.
std::vector<std::string> tags_of(const std::vector<TaggedToken>& tagged) {
    std::vector<std::string> tags;
    for (const auto& token : tagged) {
        tags.push_back(token.second);
    }
    return tags;
}

struct TagCase {
    const char* text;
    std::vector<std::string> tags;
};

// gtest finds this overload by argument-dependent lookup and prints the sentence, not the struct's
// bytes, when a case fails.
void PrintTo(const TagCase& c, std::ostream* out) {
    *out << c.text;
}

class PosTag : public ::testing::TestWithParam<TagCase> {};

TEST_P(PosTag, TagsPlainSentencesAsAnyoneWould) {
    const auto words = word_tokenize(GetParam().text);
    const auto tagged = pos_tag(words);
    // ASSERT rather than EXPECT, because the loop below reads tagged[i] for every index of words
    // and would run past the end if fewer tags came back.
    ASSERT_EQ(tagged.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(tagged[i].first, words[i]);
    }
    EXPECT_EQ(tags_of(tagged), GetParam().tags) << GetParam().text;
}

// The cases include tags that depend on context: "light" is NN after "The" but JJ before "coat". A
// split-off "'s" is POS, and "n't" and "not" are RB. Numbers with a comma or a point are CD. The
// curly apostrophe is tagged like the ASCII one, and the em dash gets ":".
INSTANTIATE_TEST_SUITE_P(
    Sentences, PosTag,
    ::testing::Values(TagCase{"The cell divides quickly.", {"DT", "NN", "VBZ", "RB", "."}},
                      TagCase{"She has written three books about Paris.",
                              {"PRP", "VBZ", "VBN", "CD", "NNS", "IN", "NNP", "."}},
                      TagCase{"I cannot see the dogs.",
                              {"PRP", "MD", "RB", "VB", "DT", "NNS", "."}},
                      TagCase{"They want to sleep.", {"PRP", "VBP", "TO", "VB", "."}},
                      TagCase{"the cell's wall", {"DT", "NN", "POS", "NN"}},
                      TagCase{"It costs 1,000 dollars and 3.5 euros.",
                              {"PRP", "VBZ", "CD", "NNS", "CC", "CD", "NNS", "."}},
                      TagCase{"The light was bright. She wore a light coat.",
                              {"DT", "NN", "VBD", "JJ", ".", "PRP", "VBD", "DT", "JJ", "NN", "."}},
                      TagCase{"He runs faster than me.", {"PRP", "VBZ", "RBR", "IN", "PRP", "."}},
                      TagCase{"Send an e-mail to the U.S. office.",
                              {"VB", "DT", "NN", "TO", "DT", "NNP", "NN", "."}},
                      TagCase{"The cell\u2019s wall doesn\u2019t break\u2014ever.",
                              {"DT", "NN", "POS", "NN", "VBZ", "RB", "VB", ":", "RB", "."}},
                      TagCase{"Who didn't see the biggest houses?",
                              {"WP", "VBD", "RB", "VB", "DT", "JJS", "NNS", "."}}));

TEST(PosTag, TagsPunctuationByWhatItIs) {
    // Straight quotes are tagged by position, so the first becomes `` and the second ''. Brackets
    // become -LRB- and -RRB-. ";", "--" and "..." take ":", while "!" and "?!" take ".".
    const auto tagged = pos_tag({"\"", "Stop", "(", "now", ")", "!", "\"", ";", "--", "...", "?!"});
    EXPECT_EQ(tags_of(tagged), (std::vector<std::string>{"``", "VB", "-LRB-", "RB", "-RRB-", ".",
                                                         "''", ":", ":", ":", "."}));
    // An empty token list gives an empty result, not an error.
    EXPECT_TRUE(pos_tag({}).empty());
}

TEST(TaggerModel, RefusesADamagedModelNamingTheFile) {
    // Needs the real model from the default language data; the test stops here if that file is
    // absent.
    const auto model = default_language_data().tagger_model;
    ASSERT_TRUE(std::filesystem::is_regular_file(model)) << model;
    testing::TempFolder folder;
    const auto damaged = folder.path() / "damaged.model";
    // Two kinds of damage are written in turn over the same path: the first 1000 bytes of the real
    // model, which is a cut-off file, and text in no model format at all.
    for (const std::string& content : {read_file(model).substr(0, 1000), std::string("nonsense")}) {
        write_file_atomically(damaged, content);
        try {
            TaggerModel::load(damaged);
            FAIL() << "a damaged model was read";
        } catch (const std::runtime_error& e) {
            // The message must contain the damaged file's full path, so the user can tell which
            // file failed.
            EXPECT_NE(std::string(e.what()).find(damaged.string()), std::string::npos) << e.what();
        }
    }
}

TEST(TaggerModel, TrainsReproduciblyAndLearnsWhatItSaw) {
    const std::vector<std::vector<TaggedToken>> sentences{
        {{"Dogs", "NNS"}, {"bark", "VBP"}, {".", "."}},
        {{"The", "DT"}, {"dog", "NN"}, {"barks", "VBZ"}, {".", "."}},
        {{"A", "DT"}, {"cat", "NN"}, {"sleeps", "VBZ"}, {".", "."}}};
    // The same sentences and the same 5 go into both train calls below, so any difference between
    // a.model and b.model could only come from training itself.
    const auto model = TaggerModel::train(sentences, 5);
    // The sentence "The cat barks" is never seen whole in training, but each of its words is seen
    // with exactly the tag expected here.
    EXPECT_EQ(tags_of(model.tag({"The", "cat", "barks", "."})),
              (std::vector<std::string>{"DT", "NN", "VBZ", "."}));

    testing::TempFolder folder;
    model.save(folder.path() / "a.model");
    TaggerModel::train(sentences, 5).save(folder.path() / "b.model");
    // Comparing the saved bytes checks that training is deterministic, not merely that the two
    // models tag alike.
    EXPECT_EQ(read_file(folder.path() / "a.model"), read_file(folder.path() / "b.model"));
    const auto reloaded = TaggerModel::load(folder.path() / "a.model");
    // The reloaded model must tag an unseen sentence exactly as the in-memory model does, so save
    // and load keep everything tagging relies on.
    EXPECT_EQ(reloaded.tag({"A", "dog", "sleeps", "."}), model.tag({"A", "dog", "sleeps", "."}));
}

TEST(LanguageData, NamesWhatIsMissingAndHowToGetIt) {
    // With the default data installed nothing is reported, so the two reports below come only from
    // the nonexistent paths.
    EXPECT_TRUE(missing_language_data(default_language_data()).empty());
    // The WordNet folder comes first and the tagger model second.
    LanguageData nowhere{"/nonexistent/wordnet", "/nonexistent/varnelo-tagger.model"};
    const auto missing = missing_language_data(nowhere);
    // The reports come in a fixed order: tagger model first, then WordNet. The WordNet report
    // names index.noun inside the folder rather than the folder itself.
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_NE(missing[0].find("/nonexistent/varnelo-tagger.model"), std::string::npos);
    EXPECT_NE(missing[0].find("build the project"), std::string::npos);
    EXPECT_NE(missing[1].find("/nonexistent/wordnet/index.noun"), std::string::npos);
    EXPECT_NE(missing[1].find("wordnet-base"), std::string::npos);
}

} // namespace
} // namespace varnelo::nlp
