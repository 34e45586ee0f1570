#include "platform/Text.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

TEST(Text, LowerCasesBeyondAsciiAndDecomposes) {
    EXPECT_EQ(to_lower("\u00c9COLE Stra\u00dfe \u0394"), "\u00e9cole stra\u00dfe \u03b4");
    EXPECT_EQ(nfkd("\u00e9"), "e\u0301");
    EXPECT_EQ(nfkd("\ufb01"), "fi"); // the fi ligature is a compatibility character
    EXPECT_THROW(to_lower("\xff"), std::runtime_error);
}

struct WrapCase {
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
};

class WrapText : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapText, FillsLinesGreedily) {
    EXPECT_EQ(wrap_text(GetParam().text, GetParam().width), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapText,
    ::testing::Values(
        WrapCase{"Pizza (97)", 25, {"Pizza (97)"}},
        WrapCase{"cell biology sample ontology (42)", 25, {"cell biology sample", "ontology (42)"}},
        WrapCase{"gene-ontology-annotations (9)", 25, {"gene-ontology-annotations", "(9)"}},
        WrapCase{
            "cell-cycle-checkpoint-proteins (3)", 25, {"cell-cycle-checkpoint-", "proteins (3)"}},
        WrapCase{
            "abcdefghijklmnopqrstuvwxyz0123 (1)", 25, {"abcdefghijklmnopqrstuvwxy", "z0123 (1)"}},
        WrapCase{"", 25, {}}));

} // namespace
} // namespace varnelo
