/*
 * Tests all_functions, which matches a text against resource things and counts coverage per
 * resource, along with coverage_percentage, shortest_decimal_text and partial_new. Cases build
 * ThingMap and ResourceUris values directly from the shared fixtures and read the diagnostics from
 * a string stream.
 */
#include "Analysis_Fixtures.hpp"
#include "analysis/All_functions.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace varnelo {
namespace {

using testing::thing;
using testing::uri;

TEST(AllFunctions, NoResourcesLeaveTheGroupsWhole) {
    std::ostringstream diagnostics;
    // With empty resources nothing matches, so the filtered POS groups equal the unfiltered ones
    // and Unmatched is the lower-cased text without its final line break.
    const auto result = all_functions("The cell wall grows.\n", {}, {}, diagnostics);
    EXPECT_TRUE(result.Exact_Match.empty());
    EXPECT_TRUE(result.All_Match.empty());
    EXPECT_TRUE(result.coverage.empty());
    EXPECT_EQ(result.POS_dict, result.entire_POS);
    EXPECT_EQ(result.Unmatched, "the cell wall grows.");
    EXPECT_EQ(result.occurences.at("cell"), 1u);
    EXPECT_NE(diagnostics.str().find("EXACT MATCHES: "), std::string::npos);
    EXPECT_NE(diagnostics.str().find("POS: "), std::string::npos);
    EXPECT_NE(diagnostics.str().find("Coverage: "), std::string::npos);
}

TEST(AllFunctions, CoverageCountsEveryMatchedTextForEveryResourceHoldingTheUri) {
    const ThingMap base{{uri("Cell"), thing({"cell", "cyte"})},
                        {uri("Wall"), thing({"cell wall"})}};
    // Each resource name carries a count in parentheses; other (4) never matches, yet it still
    // gets a coverage entry of 0.
    const ResourceUris base1{{"cells (2)", {uri("Cell"), uri("Wall")}},
                             {"shared (1)", {uri("Cell")}},
                             {"other (4)", {uri("Nucleus")}}};
    std::ostringstream diagnostics;
    const auto result = all_functions("A Cyte and a cell wall.\n", base, base1, diagnostics);
    // "cell" (contained in "cell wall"), "Cyte" and "cell wall": the cell URI twice.
    ASSERT_EQ(result.All_Match.size(), 3u);
    // cells (2) holds both URIs, so it counts all three matched texts; shared (1) holds only the
    // cell URI, which is reached through cell and Cyte, giving 2.
    EXPECT_EQ(result.coverage, (Coverage{{"cells (2)", 3}, {"shared (1)", 2}, {"other (4)", 0}}));

    // A matched text removes its lower-cased form from every group of the filtered copy only;
    // the words of a multi-word match stay.
    const auto& groups = result.entire_POS;
    EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), [](const auto& group) {
        return std::find(group.second.begin(), group.second.end(), "cyte") != group.second.end();
    }));
    // Each filtered group must equal its unfiltered group with only cell and cyte dropped and the
    // order kept; wall stays even though cell wall matched.
    for (const auto& [group, words] : result.entire_POS) {
        std::vector<std::string> expected;
        for (const auto& word : words) {
            if (word != "cell" && word != "cyte") {
                expected.push_back(word);
            }
        }
        EXPECT_EQ(result.POS_dict.at(group), expected) << group;
    }
    EXPECT_TRUE(result.occurences.contains("cyte"));
}

struct PercentageCase {
    const char* name;
    std::size_t count;
    CoverageRow expected;
};

TEST(CoveragePercentage, DividesFirstAndWritesTheShortestText) {
    // The share is the count divided by the parenthesised total, then times 100. Dividing first
    // makes 7 of 1000 come out as 0.7000000000000001. Only the last parenthesised part is cut from
    // the name, as Soil Types (Europe) shows.
    const PercentageCase cases[] = {
        {"Pizza (97)", 5, {"Pizza", "5.154639175257731", 5}},
        {"Thirds (3)", 1, {"Thirds", "33.33333333333333", 1}},
        {"Big (1000)", 7, {"Big", "0.7000000000000001", 7}},
        {"Huge (120000000)", 1, {"Huge", "8.333333333333333e-07", 1}},
        {"Soil Types (Europe) (12)", 12, {"Soil Types (Europe)", "100.0", 12}},
        {"Twice (1)", 2, {"Twice", "200.0", 2}},
        {"Quarter (8)", 1, {"Quarter", "12.5", 1}},
        {"Unmatched (40)", 0, {"Unmatched", "0.0", 0}},
        // Names of hand-made files: no count, or a count of 0, give no share.
        {"Empty (0)", 3, {"Empty", "0.0", 3}},
        {"Handmade", 3, {"Handmade", "0.0", 3}},
    };
    for (const auto& c : cases) {
        const auto rows = coverage_percentage(Coverage{{c.name, c.count}});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.expected) << c.name;
    }
}

TEST(CoveragePercentage, ShortestTextSwitchesToAnExponentOutsideTheUsualRange) {
    // In these cases 0.00001 and 1e16 switch to an exponent, while 0.0001 and 123456789012345.0
    // stay plain; whole values keep a .0 suffix.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"},       {0.0001, "0.0001"},  {0.00001, "1e-05"},
        {1e16, "1e+16"},    {1.5e17, "1.5e+17"}, {123456789012345.0, "123456789012345.0"},
        {1e-100, "1e-100"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(shortest_decimal_text(value), text) << text;
    }
}

TEST(PartialNew, ForwardsAndReports) {
    const ThingMap base{{uri("CellMembrane"), thing({"cell membrane"})}};
    std::ostringstream diagnostics;
    // partial_new must return exactly what similar_words gives for the same arguments, and its
    // diagnostics must start with the PARTIAL MATCHES: prefix (rfind from position 0 checks only
    // the start).
    const auto result = partial_new("membranes", base, {}, diagnostics);
    EXPECT_EQ(result, similar_words("membranes", base, {}));
    EXPECT_EQ(diagnostics.str().rfind("PARTIAL MATCHES: ", 0), 0u);
}

} // namespace
} // namespace varnelo
