/*
 * Checks the stopword list from Nlp.hpp: its size, that no entry repeats, its first and last
 * words, and that is_stopword matches entries exactly, so case and apostrophes count.
 */
#include "platform/nlp/Nlp.hpp"

#include <gtest/gtest.h>
#include <set>

namespace varnelo::nlp {
namespace {

TEST(Stopwords, IsTheStandardListOfDistinctLowerCaseWords) {
    const auto& words = stopwords();
    EXPECT_EQ(words.size(), 179u);
    // A set drops duplicates, so equal sizes mean all 179 entries are distinct.
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size());
    EXPECT_EQ(words.front(), "i");
    EXPECT_EQ(words.back(), "wouldn't");
    for (const char* word :
         {"of", "in", "and", "on", "or", "the", "a", "is", "to", "don't", "wasn't", "s", "t"}) {
        EXPECT_TRUE(is_stopword(word)) << word;
    }
    // Membership is exact: the callers lower-case first when they mean to.
    for (const char* word : {"The", "cell", "via", "", "dont"}) {
        EXPECT_FALSE(is_stopword(word)) << word;
    }
}

} // namespace
} // namespace varnelo::nlp
