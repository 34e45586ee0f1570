#include "platform/Json_Layout.hpp"

#include <gtest/gtest.h>
#include <random>

namespace varnelo {
namespace {

std::string ascii_json(std::string_view text) {
    std::string out;
    append_ascii_json_string(out, text);
    return out;
}

// The JSON library's own ASCII form is the reference: dictionaries written before must read back
// byte for byte the same.
std::string reference(std::string_view text) {
    return ordered_json(std::string(text)).dump(-1, ' ', true);
}

TEST(AsciiJsonString, EscapesAsTheJsonLibraryDoes) {
    // é (two bytes), – (three bytes), 𝔄 (four bytes: a surrogate pair), every short escape, the
    // other control characters, DEL, and the last code points of each length.
    for (const std::string& text : std::vector<std::string>{
             "", "plain", "caf\u00e9 \u2013 \U0001D504", "\"q\" \\ / \b\f\n\r\t",
             std::string("\x01\x1f\x7f nul:") + '\0', "\u07ff\uffff\U0010FFFF"}) {
        EXPECT_EQ(ascii_json(text), reference(text)) << text;
    }
    EXPECT_EQ(ascii_json("caf\u00e9 \U0001D504"), R"("caf\u00e9 \ud835\udd04")");
}

void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    const int continuation = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    const unsigned lead[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(lead[continuation] | (c >> (6 * continuation)));
    for (int i = continuation - 1; i >= 0; --i) {
        out += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
    }
}

TEST(AsciiJsonString, RandomTextsMatchTheJsonLibrary) {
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
                c &= 0xFFFF;
            }
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;
            }
            append_utf8(text, c);
        }
        ASSERT_EQ(ascii_json(text), reference(text)) << "round " << round;
    }
}

TEST(AsciiJsonString, TextThatIsNotUtf8IsRefused) {
    for (const char* text :
         {"cut \xc3", "lone \x80", "surrogate \xed\xa0\x80", "overlong \xc0\xaf"}) {
        EXPECT_THROW(ascii_json(text), std::runtime_error) << text;
    }
}

} // namespace
} // namespace varnelo
