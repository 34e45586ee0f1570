/*
 * Checks the JSON string escaper and the JsonWriter layout against what the ordered_json library
 * prints for the same data. The json helper runs append_json_string into a fresh string. reference
 * builds the same string through the library. expect_as_the_library compares the two in both the
 * ascii and utf8 forms. The tests feed it fixed edge cases, two thousand random texts and
 * malformed UTF-8, which must throw. They then build a nested object through JsonWriter calls and
 * compare it with the library's indented dump.
 */
#include "platform/Json_Layout.hpp"

#include <gtest/gtest.h>
#include <random>

namespace varnelo {
namespace {

std::string json(std::string_view text, JsonForm form) {
    std::string out;
    append_json_string(out, text, form);
    return out;
}

// The JSON library's own output is the reference: dictionaries written before must read back
// byte for byte the same, and printed results must not change.
std::string reference(std::string_view text, JsonForm form) {
    // An indent of -1 gives the compact one-line dump. The third argument, ensure_ascii, is true
    // only for the ascii form, so that form escapes every non-ASCII code point.
    return ordered_json(std::string(text)).dump(-1, ' ', form == JsonForm::ascii);
}

void expect_as_the_library(std::string_view text) {
    for (const auto form : {JsonForm::ascii, JsonForm::utf8}) {
        EXPECT_EQ(json(text, form), reference(text, form)) << text;
    }
}

TEST(JsonString, EscapesAsTheJsonLibraryDoes) {
    // é (two bytes), – (three bytes), 𝔄 (four bytes: a surrogate pair), every short escape, the
    // other control characters, DEL, and the last code points of each length.
    for (const std::string& text : std::vector<std::string>{
             "", "plain", "caf\u00e9 \u2013 \U0001D504", "\"q\" \\ / \b\f\n\r\t",
             std::string("\x01\x1f\x7f nul:") + '\0', "\u07ff\uffff\U0010FFFF"}) {
        expect_as_the_library(text);
    }
    // U+1D504 lies above U+FFFF, so the ascii form writes a surrogate pair. 0x1D504 - 0x10000 =
    // 0xD504, which gives a high half of 0xD800 + (0xD504 >> 10) = 0xD835 and a low half of 0xDC00
    // + (0xD504 & 0x3FF) = 0xDD04.
    EXPECT_EQ(json("caf\u00e9 \U0001D504", JsonForm::ascii), R"("caf\u00e9 \ud835\udd04")");
}

// Encodes one code point as UTF-8 without range or surrogate checks, so the caller must pass only
// valid scalar values.
void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    // Counts the continuation bytes: 1 below U+0800, 2 below U+10000, otherwise 3.
    const int continuation = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    const unsigned lead[] = {0, 0xC0, 0xE0, 0xF0};
    // The lead byte holds the bits left after the continuation bytes take 6 each. For é (0xE9)
    // that is 0xC0 | (0xE9 >> 6) = 0xC3, followed by 0x80 | (0xE9 & 0x3F) = 0xA9.
    out += static_cast<char>(lead[continuation] | (c >> (6 * continuation)));
    for (int i = continuation - 1; i >= 0; --i) {
        out += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
    }
}

TEST(JsonString, RandomTextsMatchTheJsonLibrary) {
    // A fixed seed makes every run draw the same texts, so a failure can be reproduced.
    std::mt19937 random(15);
    std::uniform_int_distribution<std::uint32_t> code_point(0, 0x10FFFF);
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            auto c = code_point(random);
            // Mostly ASCII and the Basic Multilingual Plane, as real labels are.
            if (round % 3 == 0) {
                c &= 0x7F;
            } else if (round % 3 == 1) {
                // Masking keeps code points in the Basic Multilingual Plane, but it can still land
                // on a surrogate, which the next check drops.
                c &= 0xFFFF;
            }
            // Surrogate code points have no valid UTF-8 form. Skipping them can leave the text
            // shorter than the drawn length.
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;
            }
            append_utf8(text, c);
        }
        expect_as_the_library(text);
    }
}

// Covers a truncated two-byte sequence, a lone continuation byte, an encoded surrogate and an
// overlong encoding. Each must throw in both forms.
TEST(JsonString, TextThatIsNotUtf8IsRefused) {
    for (const char* text :
         {"cut \xc3", "lone \x80", "surrogate \xed\xa0\x80", "overlong \xc0\xaf"}) {
        for (const auto form : {JsonForm::ascii, JsonForm::utf8}) {
            EXPECT_THROW(json(text, form), std::runtime_error) << text;
        }
    }
}

// The writer calls must mirror the tree's keys in insertion order, because ordered_json keeps that
// order when dumping. The empty object and the empty array test how empty containers are laid out
// at each indent.
TEST(JsonWriter, WritesWhatTheLibraryDumps) {
    const std::vector<std::string> none;
    const std::vector<std::string> two = {"a", "\u00e9"};
    for (const int indent : {2, 4}) {
        JsonWriter out(indent, JsonForm::utf8);
        out.open_object();
        out.key("empty object");
        out.open_object();
        out.close_object();
        out.key("object");
        out.open_object();
        out.key("none");
        out.string_array(none);
        out.key("two");
        out.string_array(two);
        out.close_object();
        out.key("text");
        out.string("t");
        out.close_object();
        const ordered_json tree = {{"empty object", ordered_json::object()},
                                   {"object", {{"none", none}, {"two", two}}},
                                   {"text", "t"}};
        EXPECT_EQ(out.take(), tree.dump(indent));
    }
}

} // namespace
} // namespace varnelo
