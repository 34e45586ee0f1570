/*
 * Checks the Unicode-aware text helpers: case folding, NFKD decomposition, splitting on white
 * space and between word and mark runs, and code point access by byte offset. It also covers the
 * ASCII-only is_blank and lower_ascii, URI local names, and the greedy line wrapper, whose width
 * cases run as a parameterised suite.
 */
#include "platform/Text.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

TEST(Text, LowerCasesBeyondAsciiAndDecomposes) {
    // Lower-casing maps code point by code point, so ß stays ß rather than becoming "ss".
    EXPECT_EQ(to_lower("\u00c9COLE Stra\u00dfe \u0394"), "\u00e9cole stra\u00dfe \u03b4");
    EXPECT_EQ(nfkd("\u00e9"), "e\u0301");
    EXPECT_EQ(nfkd("\ufb01"), "fi"); // the fi ligature is a compatibility character
    EXPECT_THROW(to_lower("\xff"), std::runtime_error);
}

using Words = std::vector<std::string>;

TEST(Text, WhiteSpaceAndWordCharactersOfAnyScript) {
    // No-break space, ideographic space and U+001C all split here, though is_blank rejects U+001C
    // and byte 0xA0.
    EXPECT_EQ(split_whitespace(" cell\u00a0wall\u3000x\x1cy\n\tz "),
              (Words{"cell", "wall", "x", "y", "z"}));
    // Only the given byte splits, so two spaces leave an empty piece and the newline stays inside
    // "b\nc".
    EXPECT_EQ(split_at("a  b\nc", ' '), (Words{"a", "", "b\nc"}));
    EXPECT_EQ(word_and_mark_runs("cell's). na\u00efve \u2026x_1"),
              (Words{"cell", "'", "s", ").", "na\u00efve", "\u2026", "x_1"}));
    EXPECT_EQ(code_point_before("a\u00e9", 3), U'\u00e9');
    EXPECT_EQ(code_point_before("a\u00e9", 0), U'\0');
    EXPECT_EQ(code_point_at("\u2019s", 0), U'\u2019');
    EXPECT_TRUE(is_word_code_point(U'\u0663')); // Arabic-Indic digit three
    EXPECT_FALSE(is_word_code_point(U'\u2019'));
    // With true the hyphen survives, while the apostrophe, parentheses, comma and bang go. With
    // false the hyphen goes too.
    EXPECT_EQ(remove_ascii_punctuation("e-mail's (1,000)!", true), "e-mails 1000");
    EXPECT_EQ(remove_ascii_punctuation("e-mail's", false), "emails");
}

TEST(Text, LocalNameIsAfterTheFirstHashElseTheLastSlash) {
    EXPECT_EQ(local_name("http://x.org/onto#Cell"), "Cell");
    EXPECT_EQ(local_name("http://x.org/onto#a#b"), "a#b");
    EXPECT_EQ(local_name("http://x.org/onto/Cell"), "Cell");
    // A trailing slash leaves an empty local name.
    EXPECT_EQ(local_name("http://x.org/onto/"), "");
    EXPECT_EQ(local_name("Cell"), "Cell");
}

TEST(Text, BlanksAreTheSixAsciiWhiteSpaces) {
    for (const char c : std::string_view(" \t\n\v\f\r")) {
        EXPECT_TRUE(is_blank(c)) << int(c);
    }
    for (const char c : std::string_view("a\x1c\x08\x0e\xa0")) {
        EXPECT_FALSE(is_blank(c)) << int(c);
    }
    // The wrapper breaks at a vertical tab, one of the six blanks.
    EXPECT_EQ(wrap_text("cell\vwall", 4), (Words{"cell", "wall"}));
    EXPECT_EQ(lower_ascii("CELL \u00c9"), "cell \u00c9");
}

struct WrapCase {
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
};

void PrintTo(const WrapCase& c, std::ostream* out) {
    *out << '"' << c.text << "\" in " << c.width;
}

class WrapText : public ::testing::TestWithParam<WrapCase> {};

// At width 25, "gene-ontology-annotations" fits exactly and stays whole. A longer hyphenated word
// breaks after the last hyphen that fits, a longer word without hyphens is cut at 25 characters,
// and empty text gives no lines.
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
