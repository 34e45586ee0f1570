/*
 * Tests the WordNet lookups. synsets lists senses grouped by part of speech and in sense order,
 * finds inflected or capitalised words through their base forms, and accepts blanks or underscores
 * in multi-word lemmas. lemmatize_noun gives a noun's base form, or the word unchanged when it has
 * none. wordnet::morphy returns base forms from the exception lists or the suffix rules.
 */
#include "platform/nlp/Nlp.hpp"
#include "platform/nlp/WordNet.hpp"

#include <gtest/gtest.h>

namespace varnelo::nlp {
namespace {

// Joins the lemma names of all synsets in lookup order, so the first name comes from the first
// sense found.
std::vector<std::string> all_lemma_names(std::string_view word) {
    std::vector<std::string> names;
    for (const auto& synset : synsets(word)) {
        names.insert(names.end(), synset.lemma_names.begin(), synset.lemma_names.end());
    }
    return names;
}

TEST(WordNet, GivesSynsetsInPartOfSpeechAndSenseOrder) {
    const auto dog = synsets("dog");
    ASSERT_EQ(dog.size(), 8u); // seven noun senses, one verb sense
    EXPECT_EQ(dog[0].pos, 'n');
    EXPECT_EQ(dog[0].lemma_names,
              (std::vector<std::string>{"dog", "domestic_dog", "Canis_familiaris"}));
    EXPECT_EQ(dog[1].lemma_names, (std::vector<std::string>{"frump", "dog"}));
    EXPECT_EQ(dog[7].pos, 'v');
    EXPECT_EQ(dog[7].lemma_names,
              (std::vector<std::string>{"chase", "chase_after", "trail", "tail", "tag",
                                        "give_chase", "dog", "go_after", "track"}));
}

TEST(WordNet, FindsSynsetsThroughBaseFormsAndCleansAdjectiveMarkers) {
    // "cells" only reaches WordNet through its base form.
    const auto cells = all_lemma_names("Cells");
    ASSERT_FALSE(cells.empty());
    // The capitalised plural must reach the noun "cell" first, which takes both lower-casing and
    // removing the plural ending.
    EXPECT_EQ(cells.front(), "cell");
    // Satellite adjectives come with the adjectives; "(p)"-style markers are not part of names.
    bool satellite = false;
    for (const auto& synset : synsets("good")) {
        // 's' is a pos value separate from 'a', so finding it shows that satellite adjectives are
        // returned and not dropped.
        satellite = satellite || synset.pos == 's';
        for (const auto& name : synset.lemma_names) {
            EXPECT_EQ(name.find('('), std::string::npos) << name;
        }
    }
    EXPECT_TRUE(satellite);
    // A multi-word lemma is looked up with blanks or underscores alike.
    EXPECT_EQ(all_lemma_names("cell wall"), all_lemma_names("cell_wall"));
    EXPECT_FALSE(all_lemma_names("cell wall").empty());
    // A nonsense word gives no synsets, not an error.
    EXPECT_TRUE(synsets("qwxzv").empty());
}

TEST(WordNet, LemmatizesNouns) {
    struct Case {
        const char* word;
        const char* base;
    };
    // Words with no noun base form ("running", "quickly") and unknown words come back unchanged.
    // Irregular plurals like "mice" and "leaves" must still reach their base form.
    for (const auto& [word, base] :
         {Case{"cells", "cell"}, Case{"mice", "mouse"}, Case{"running", "running"},
          Case{"leaves", "leaf"}, Case{"glasses", "glass"}, Case{"quickly", "quickly"},
          Case{"qwxzvs", "qwxzvs"}}) {
        EXPECT_EQ(lemmatize_noun(word), base) << word;
    }
}

TEST(WordNet, MorphyTriesExceptionsOrRules) {
    using wordnet::Pos;
    EXPECT_EQ(wordnet::morphy("ran", Pos::verb), std::vector<std::string>{"run"});
    // Several base forms can come back: "better" is an adjective itself and also maps to "good"
    // and "well".
    EXPECT_EQ(wordnet::morphy("better", Pos::adjective),
              (std::vector<std::string>{"better", "good", "well"}));
    EXPECT_EQ(wordnet::morphy("boxes", Pos::noun), std::vector<std::string>{"box"});
    // "quickly" has no noun form, so morphy gives nothing for it as a noun, while in_index
    // confirms the word is indexed as an adverb.
    EXPECT_TRUE(wordnet::morphy("quickly", Pos::noun).empty());
    EXPECT_TRUE(wordnet::in_index("quickly", Pos::adverb));
}

} // namespace
} // namespace varnelo::nlp
