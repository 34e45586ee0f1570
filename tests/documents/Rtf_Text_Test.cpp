/*
 * Tests for rtf_to_text on RTF source held in memory. A table of named cases covers groups left
 * out, fields, Unicode escapes and their fallbacks, code pages, control symbols and binary data.
 * Two further checks need a throw on input that is not RTF or has a cut-off escape.
 */
#include "documents/Document_Import.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

struct RtfCase {
    const char* what;
    const char* rtf;
    const char* text;
};

// Lets GoogleTest name a failing case by its description instead of printing the struct's bytes.
void PrintTo(const RtfCase& c, std::ostream* out) {
    *out << c.what;
}

class RtfText : public ::testing::TestWithParam<RtfCase> {};

TEST_P(RtfText, GivesThePlainText) {
    EXPECT_EQ(rtf_to_text(GetParam().rtf), GetParam().text) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(
        RtfCase{"paragraphs, line breaks, tabs; source line ends are not text",
                R"({\rtf1\ansi Cells\par divide\line by\tab mi
tosis.\par})",
                "Cells\ndivide\nby\tmitosis.\n"},
        RtfCase{"tables, colours, styles, document information and \\* destinations are left out",
                R"({\rtf1\ansi{\fonttbl{\f0\froman Times;}}{\colortbl;\red0\green0\blue0;})"
                R"({\stylesheet{\s0 Normal;}}{\info{\title Secret}{\author Someone}})"
                R"({\*\generator Writer;}{\*\unknowndestination junk}\f0 Body\par})",
                "Body\n"},
        RtfCase{"a field shows its result, not its instruction",
                R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link text}}\par})",
                "link text\n"},
        RtfCase{"\\uN replaces its one fallback character",
                R"({\rtf1\ansi \u945?-helix and \u946\'3f-sheet})", "α-helix and β-sheet"},
        RtfCase{"negative \\uN and a surrogate pair", R"({\rtf1 \u-4064?\u-10179?\u-8704?})",
                "\uf020\U0001F600"},
        RtfCase{"\\ucN sets how many fallback characters follow, per group",
                R"({\rtf1 {\uc2\u8212--x}\u8212-y{\uc0\u945 z}})", "—x—yαz"},
        RtfCase{"\\'hh in the default code page 1252", R"({\rtf1\ansi caf\'e9 \'93q\'94})",
                "café “q”"},
        RtfCase{"\\'hh in the document's code page",
                R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", "Привет"},
        RtfCase{"\\'hh pairs of a double-byte code page stay together",
                R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})", "日本"},
        RtfCase{"escaped braces and backslash, control symbols", R"({\rtf1 \{a\}\\b\~c\-d\_e})",
                "{a}\\b\u00a0cd\u2011e"},
        RtfCase{"binary data is skipped by its length", "{\\rtf1 a{\\pict\\bin4 }{\\}}b}", "ab"},
        RtfCase{"special characters",
                R"({\rtf1 \lquote a\rquote  \ldblquote b\rdblquote \emdash\endash\bullet})",
                "‘a’ “b”—–•"}));

TEST(RtfTextErrors, ANonRtfDocumentOrABrokenEscapeIsAnError) {
    // Input that does not start as RTF fails, and so does a \' escape cut short after one hex
    // digit.
    EXPECT_THROW(rtf_to_text("plain text pretending"), std::runtime_error);
    EXPECT_THROW(rtf_to_text(R"({\rtf1 caf\'e)"), std::runtime_error);
}

} // namespace
} // namespace varnelo
