/*
 * Exercises similar_words against a five-thing base. The cases cover lookup through a base form,
 * the dropping of letter runs, numbers and digit runs, the dropping of words that exact matches
 * already cover, the merging of words sharing a base form, and empty inputs.
 */
#include "Analysis_Fixtures.hpp"
#include "analysis/Partial_Matching.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

using testing::thing;
using testing::uri;

class SimilarWords : public ::testing::Test {
protected:
    const ThingMap base{
        {uri("CellMembrane"), thing({"cell membrane", "plasma membrane"})},
        {uri("CellWall"), thing({"cell wall"})},
        {uri("HiFi"), thing({"hi fi"})},
        {uri("Room13"), thing({"room 13"})},
        {uri("Naan"), thing({"nan bread"})},
    };
};

TEST_F(SimilarWords, SynonymFindsTheLabelUnderTheBaseForm) {
    // "cell membrane" is that thing's first label, so the search stops there and "plasma membrane"
    // is never recorded.
    const auto result = similar_words("membranes", base, {});
    ASSERT_EQ(result.size(), 1u);
    // One label per thing, however many candidates find it.
    EXPECT_EQ(result.at("membrane"),
              (std::vector<LabelUri>{{"cell membrane", uri("CellMembrane")}}));
}

TEST_F(SimilarWords, LetterRunsNumbersAndDigitRunsFallAway) {
    // "12" is a digit run, "13" and "nan" are numbers and "hi" is a letter run, so only "cell" is
    // left, although "nan bread" and "hi fi" would otherwise match.
    const auto result = similar_words("hi 12 13 nan cell", base, {});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result.at("cell"), (std::vector<LabelUri>{{"cell membrane", uri("CellMembrane")},
                                                        {"cell wall", uri("CellWall")}}));
}

TEST_F(SimilarWords, WordsOfExactMatchesAreDropped) {
    // "CELL" matches once lowered; under the plural key, "cell" is the base form of "cells".
    const MatchMap all{{"cell", MatchRecord{{}, uri("Cell"), {}, "", ""}}};
    EXPECT_TRUE(similar_words("cells cell CELL", base, all).empty());
    const MatchMap plural{{"cells", MatchRecord{{}, uri("Cell"), {}, "", ""}}};
    EXPECT_TRUE(similar_words("cell", base, plural).empty());
}

TEST_F(SimilarWords, WordsOfOneBaseFormShareOneEntryOfDistinctPairs) {
    // The comma and full stop are removed, "the" is a stopword, and repeated words add no second
    // pair.
    const auto result = similar_words("walls, wall wall the wall.", base, {});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result.at("wall"), (std::vector<LabelUri>{{"cell wall", uri("CellWall")}}));
}

TEST_F(SimilarWords, NothingToSearchGivesNothing) {
    EXPECT_TRUE(similar_words("", base, {}).empty());
    EXPECT_TRUE(similar_words("the of 7", base, {}).empty());
    // With an empty base there is no label to find.
    EXPECT_TRUE(similar_words("cell", {}, {}).empty());
}

} // namespace
} // namespace varnelo
