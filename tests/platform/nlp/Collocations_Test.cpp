/*
 * Checks rank_bigrams_by_likelihood_ratio, which scores each adjacent word pair with the G²
 * statistic and sorts from highest score down. One case's score is checked against a hand-worked
 * formula. Equal scores must come in ascending pair order, and fewer than two words give no pairs.
 */
#include "platform/nlp/Nlp.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace varnelo::nlp {
namespace {

TEST(Collocations, ScoresEachPairByLikelihoodRatio) {
    // Five words: (x, y) fills the table [[2, 0], [0, 3]]; (y, z) [[1, 1], [0, 3]];
    // (y, x) [[1, 1], [1, 2]]. G² of each worked out by hand.
    const auto ranked = rank_bigrams_by_likelihood_ratio({"x", "y", "x", "y", "z"});
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].first, "x");
    EXPECT_EQ(ranked[0].second, "y");
    // G² is 2 Σ O ln(O/E), where each expected count is row total × column total / 5: 2×2/5 = 0.8
    // and 3×3/5 = 1.8. The two empty cells add nothing.
    EXPECT_NEAR(ranked[0].score, 2 * (2 * std::log(2 / 0.8) + 3 * std::log(3 / 1.8)), 1e-12);
    EXPECT_NEAR(ranked[0].score, 6.730116670092564, 1e-12);
    EXPECT_EQ(ranked[1].first + " " + ranked[1].second, "y z");
    EXPECT_NEAR(ranked[1].score, 2.231435513142098, 1e-12);
    EXPECT_EQ(ranked[2].first + " " + ranked[2].second, "y x");
    EXPECT_NEAR(ranked[2].score, 0.13844293808390656, 1e-12);
}

TEST(Collocations, BreaksTiesByAscendingPairAndNeedsTwoWords) {
    // Each pair occurs once, so all three scores tie and only the ordering rule decides.
    const auto ranked = rank_bigrams_by_likelihood_ratio({"d", "c", "b", "a"});
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].first + ranked[0].second, "ba");
    EXPECT_EQ(ranked[1].first + ranked[1].second, "cb");
    EXPECT_EQ(ranked[2].first + ranked[2].second, "dc");
    EXPECT_DOUBLE_EQ(ranked[0].score, ranked[2].score);

    // One word or none has no adjacent pair.
    EXPECT_TRUE(rank_bigrams_by_likelihood_ratio({"cell"}).empty());
    EXPECT_TRUE(rank_bigrams_by_likelihood_ratio({}).empty());
}

} // namespace
} // namespace varnelo::nlp
