/*
 * Checks how tagged tokens are cleaned, grouped and counted, how each tag maps to a group, and
 * what Tagger gives for empty input and for its second argument.
 */
#include "analysis/Pos_Grouping.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

using Words = std::vector<std::string>;

TEST(PosGrouping, WordsAreCleanedGroupedByTagAndCounted) {
    // Words are lower-cased and lose ASCII marks except hyphens: "U.S." becomes "us", "3.5"
    // becomes "35" and "'s" becomes "s".
    const auto tagged = group_tagged_tokens({
        {"The", "DT"},
        {"Walls", "NNS"},
        {"light", "NN"},
        {"e-mail", "NN"},
        {"U.S.", "NNP"},
        {"3.5", "CD"},
        {"1,000", "CD"},
        {"cell", "NN"},
        {"'s", "POS"},
        {"to", "TO"},
        {"will", "MD"},
        {"growing", "VBG"},
        {"faster", "RBR"},
        {"light", "JJ"},
        {".", "."},
        {"Cells", "NNS"},
        {"divide", "VBP"},
    });
    const PosGroups expected{
        // In the order of the text, not of the tags.
        {"NOUN", {"walls", "light", "e-mail", "cell", "cells"}},
        {"PROPN", {"us"}},
        {"VERB", {"divide"}},
        {"ADJ", {"light"}},
        {"ADP", {}},
        {"ADV", {"faster"}},
        {"DET", {"the"}},
        {"PRONOUN", {}},
        {"CON", {}},
        {"GERUND", {"growing"}},
        {"CD", {"35", "1000"}},
    };
    EXPECT_EQ(tagged.groups, expected);
    // Words outside every group are counted; the full stop gives no word at all.
    EXPECT_EQ(tagged.counts.at("light"), 2u);
    EXPECT_EQ(tagged.counts.at("s"), 1u);
    EXPECT_EQ(tagged.counts.at("to"), 1u);
    EXPECT_EQ(tagged.counts.at("will"), 1u);
    EXPECT_FALSE(tagged.counts.contains(""));
    // Sixteen words remain once the full stop is gone, and "light" occurs twice, which gives
    // fifteen distinct keys: words inside groups are counted too.
    EXPECT_EQ(tagged.counts.size(), 15u);
}

TEST(PosGrouping, TagTable) {
    const std::pair<const char*, const char*> table[] = {
        {"NNS", "NOUN"}, {"NNPS", "PROPN"},   {"VBZ", "VERB"},   {"JJS", "ADJ"}, {"IN", "ADP"},
        {"WRB", "ADV"},  {"PRP$", "PRONOUN"}, {"WP", "PRONOUN"}, {"CC", "CON"},  {"VBG", "GERUND"},
        {"CD", "CD"},    {"EX", ""},          {"PDT", ""},       {"WDT", ""},    {"UH", ""},
    };
    for (const auto& [tag, group] : table) {
        EXPECT_EQ(pos_group_of_tag(tag), group) << tag;
    }
}

TEST(Tagger, EmptyTextAndEmptySecondArgument) {
    // Even an empty text yields every group name, each with no words.
    const auto empty = Tagger("", "");
    EXPECT_EQ(empty.groups, empty_pos_groups());
    EXPECT_TRUE(empty.counts.empty());

    // The second argument filters nothing, empty or not.
    const auto text = "The cell's wall grows in light.";
    const auto with_text = Tagger(text, text);
    EXPECT_EQ(Tagger(text, "").groups, with_text.groups);
    // "cell's" gives two words and the full stop gives none.
    EXPECT_EQ(with_text.counts, (OccurrenceCounts{{"the", 1},
                                                  {"cell", 1},
                                                  {"s", 1},
                                                  {"wall", 1},
                                                  {"grows", 1},
                                                  {"in", 1},
                                                  {"light", 1}}));
    const auto& adp = with_text.groups.at("ADP");
    EXPECT_NE(std::find(adp.begin(), adp.end(), "in"), adp.end());
}

} // namespace
} // namespace varnelo
