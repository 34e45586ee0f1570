/*
 * Tests bigram classification after stopword removal, runs of three to five words, the filters and
 * merges of create_phrase, its instance phrases, and iteration's tagging of several parents as one
 * text.
 */
#include "analysis/collocations.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

using Words = std::vector<std::string>;

// Starts from empty_pos_groups so every group name is present, even those the test leaves empty.
PosGroups groups(std::initializer_list<std::pair<const char*, Words>> members) {
    auto out = empty_pos_groups();
    for (const auto& [name, words] : members) {
        out[name] = words;
    }
    return out;
}

std::size_t count(const Words& words, const std::string& word) {
    return static_cast<std::size_t>(std::count(words.begin(), words.end(), word));
}

TEST(CreatePhrases1, StopwordsGoBeforePairing) {
    const auto nouns = groups({{"NOUN", {"size", "cell", "wall"}}, {"PROPN", {"delhi"}}});
    // Removing "the" and "of" leaves "size cell wall", which yields exactly two pairs; the PROPN
    // words pass straight into proper_nouns.
    const auto bigrams = create_phrases_1("the size of the cell wall", nouns);
    EXPECT_EQ(count(bigrams.classes, "size cell"), 1u);
    EXPECT_EQ(count(bigrams.classes, "cell wall"), 1u);
    EXPECT_EQ(bigrams.classes.size(), 2u);
    EXPECT_TRUE(bigrams.relations.empty());
    EXPECT_EQ(bigrams.proper_nouns, Words{"delhi"});
    // One word is left, so no pair is possible.
    EXPECT_TRUE(create_phrases_1("the cell", nouns).classes.empty());
}

TEST(CreatePhrases1, PairsAreClassifiedByTheFirstRuleThatHolds) {
    const auto tagged = groups({{"NOUN", {"cells", "growth"}},
                                {"ADJ", {"green"}},
                                {"GERUND", {"dividing"}},
                                {"VERB", {"grow"}},
                                {"ADP", {"beside"}}});
    // The pairs "cells grow" and "beside dividing" fit neither list, while the adjective, gerund
    // and noun pairs are classes and the verb with preposition is a relation.
    const auto bigrams =
        create_phrases_1("green cells grow beside dividing cells growth dividing", tagged);
    Words classes = bigrams.classes;
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (Words{"cells growth", "dividing cells", "green cells", "growth dividing"}));
    EXPECT_EQ(bigrams.relations, Words{"grow beside"});
}

TEST(CreatePhrases2, RunsOfThreeToFiveWordsWithoutInnerMarks) {
    // In the order the phrases first appear in the text, shorter ones first.
    EXPECT_EQ(create_phrases_2("the plant cell wall.", {}),
              (Words{"the plant cell", "the plant cell wall", "plant cell wall"}));
    // Every run of three words includes "cells,", and a mark inside a run rules it out.
    EXPECT_TRUE(create_phrases_2("plant cells, grow fast", {}).empty());
    // Both ends stopwords as written: only a capital saves the run.
    EXPECT_TRUE(create_phrases_2("in cell of", {}).empty());
    EXPECT_EQ(create_phrases_2("The cell of", {}), Words{"The cell of"});
    // Two words are too few for a run.
    EXPECT_TRUE(create_phrases_2("plant cell", {}).empty());

    const MatchMap matched{{"plant cell wall", MatchRecord{}}};
    // A run equal to an already matched key is left out.
    EXPECT_EQ(create_phrases_2("the plant cell wall", matched),
              (Words{"the plant cell", "the plant cell wall"}));
}

TEST(CreatePhrase, PluralAndSingularClassesMerge) {
    const auto tagged = groups({{"NOUN", {"plant", "cells", "cell"}}});
    // "plant cells" folds into "plant cell", while the lone noun "cells" stays once.
    const auto result = create_phrase("plant cells plant cell", tagged, "plant cells", {}, {});
    EXPECT_EQ(count(result.classes, "plant cell"), 1u);
    EXPECT_EQ(count(result.classes, "plant cells"), 0u);
    EXPECT_EQ(count(result.classes, "cells"), 1u);
}

TEST(CreatePhrase, ClassesStartingWithACapitalOrEndingInABracketOrAnAdjectiveGo) {
    const auto tagged = groups({{"NOUN", {"growth", "plant", "cells", "cell", "wall", "light"}},
                                {"ADJ", {"green", "light"}},
                                {"ADP", {"of"}}});
    const auto result = create_phrase(
        "", tagged, "growth of Plant cells now growth of cell wall). cell wall green", {}, {});
    EXPECT_EQ(count(result.classes, "Plant cell"), 0u);
    EXPECT_EQ(count(result.classes, "cell wall)"), 0u);
    EXPECT_EQ(count(result.classes, "cell wall green"), 0u);
    EXPECT_EQ(count(result.classes, "light"), 0u);
    EXPECT_EQ(count(result.classes, "growth"), 1u);
    EXPECT_EQ(count(result.relations, "growth of"), 1u);
}

TEST(CreatePhrase, VerbsInsideLongerRelationsGo) {
    const auto tagged = groups({{"NOUN", {"cells", "membrane"}},
                                {"VERB", {"located", "use", "used", "2nd"}},
                                {"ADP", {"in"}}});
    const auto result = create_phrase("", tagged, "cells located in the membrane", {}, {});
    // "located" goes inside "located in" and "use" inside "used". "used" stays although it never
    // appears in the text.
    EXPECT_EQ(result.relations, (Words{"located in", "used"}));
}

struct InstanceCase {
    const char* text;
    Words proper_nouns;
    Words capitalised;
    Words instances;
};

TEST(CreatePhrase, ProperNounsJoinedByConnectorsMakeOneInstance) {
    // The comma makes "india," a token that is no proper noun, ending the run; "india" then comes
    // first as an uncontained proper noun. In "the Bank of the West", "the" ends the run and the
    // trailing "of" is dropped. In the last case the joined token "delhiindia" starts no run.
    const InstanceCase cases[] = {
        {"Researchers at the University of Delhi in India compared",
         {"university", "delhi", "india"},
         {},
         {"university of delhi in india"}},
        {"Researchers at the University of Delhi in India, compared",
         {"university", "delhi", "india"},
         {},
         {"india", "university of delhi"}},
        {"the Bank of the West", {"bank", "west"}, {}, {"bank", "west"}},
        {"the Bank Of West Lake", {"bank", "west"}, {"Lake"}, {"bank of west lake"}},
        // A proper noun inside another instance goes even across word boundaries.
        {"Joanne spoke", {"ann", "joanne"}, {}, {"joanne"}},
        // Lines are joined without a blank.
        {"Delhi\nIndia", {"delhi", "india"}, {}, {"delhi", "india"}},
    };
    for (const auto& c : cases) {
        const auto tagged = groups({{"PROPN", c.proper_nouns}});
        EXPECT_EQ(create_phrase("", tagged, c.text, {}, c.capitalised).instances, c.instances)
            << c.text;
    }
}

TEST(CreatePhrase, EmptyInputGivesNothing) {
    const auto result = create_phrase("", empty_pos_groups(), "", {}, {});
    EXPECT_TRUE(result.classes.empty());
    EXPECT_TRUE(result.relations.empty());
    EXPECT_TRUE(result.instances.empty());
}

TEST(Iteration, ParentsAreTaggedAsSentencesOfOneText) {
    // "cell" is counted twice across both parents but listed once among the words.
    const auto result = iteration({"plant cell", "cell wall"});
    EXPECT_EQ(result.counts, (OccurrenceCounts{{"plant", 1}, {"cell", 2}, {"wall", 1}}));
    EXPECT_EQ(count(result.words, "cell"), 1u);
}

} // namespace
} // namespace varnelo
