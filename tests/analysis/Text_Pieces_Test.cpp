/*
 * Checks splitting at whitespace and blanks, word and mark runs, code point access, word code
 * points and ASCII punctuation removal.
 */
#include "analysis/Text_Pieces.hpp"

#include <gtest/gtest.h>

namespace varnelo::text_pieces {
namespace {

using Words = std::vector<std::string>;

TEST(TextPieces, WhiteSpaceAndWordCharactersOfAnyScript) {
    // No-break space, ideographic space and the control separator all count as whitespace.
    EXPECT_EQ(split_whitespace(" cell\u00a0wall\u3000x\x1cy\n\tz "),
              (Words{"cell", "wall", "x", "y", "z"}));
    // Two blanks give an empty piece, and a newline stays inside its piece.
    EXPECT_EQ(split_at("a  b\nc", ' '), (Words{"a", "", "b\nc"}));
    EXPECT_EQ(word_and_mark_runs("cell's). na\u00efve \u2026x_1"),
              (Words{"cell", "'", "s", ").", "na\u00efve", "\u2026", "x_1"}));
    EXPECT_EQ(code_point_before("a\u00e9", 3), U'\u00e9');
    EXPECT_EQ(code_point_before("a\u00e9", 0), U'\0');
    EXPECT_EQ(code_point_at("\u2019s", 0), U'\u2019');
    EXPECT_TRUE(is_word_code_point(U'\u0663')); // Arabic-Indic digit three
    EXPECT_FALSE(is_word_code_point(U'\u2019'));
    // With true hyphens stay; with false they go too.
    EXPECT_EQ(remove_ascii_punctuation("e-mail's (1,000)!", true), "e-mails 1000");
    EXPECT_EQ(remove_ascii_punctuation("e-mail's", false), "emails");
}

} // namespace
} // namespace varnelo::text_pieces
