/*
 * Tests word_tokenize and sent_tokenize against tables of input text and the pieces expected from
 * it. The word cases cover contractions split in two, quotes turned into `` and '', abbreviations
 * and numbers kept whole, punctuation split off, and every kind of white space acting as a
 * separator. A separate test feeds a very long text that has no full stop. The sentence cases
 * check that breaks fall after sentence-ending punctuation or at a blank line, and not after
 * abbreviations, initials or decimal points.
 */
#include "platform/nlp/Nlp.hpp"

#include <gtest/gtest.h>

namespace varnelo::nlp {
namespace {

struct TokenCase {
    const char* text;
    std::vector<std::string> words;
};

// A failing case names its text, not the bytes of the struct.
void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class WordTokenize : public ::testing::TestWithParam<TokenCase> {};

TEST_P(WordTokenize, SplitsAsThePennTreebankDoes) {
    EXPECT_EQ(word_tokenize(GetParam().text), GetParam().words);
}

// Abbreviations such as "U.S.", "e.g." and "Dr." keep their full stop, while a sentence-final one
// splits off. "cannot" becomes "can" and "not", and "didn't" becomes "did" and "n't". "boys'"
// leaves a lone ' token, and "5%" splits into "5" and "%". Straight and curly double quotes become
// `` and '', but curly apostrophes stay in their tokens as U+2019.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordTokenize,
    ::testing::Values(
        TokenCase{"Send an e-mail to the U.S. office.",
                  {"Send", "an", "e-mail", "to", "the", "U.S.", "office", "."}},
        TokenCase{"It rose 3.5 percent to 1,000 units at 10:30",
                  {"It", "rose", "3.5", "percent", "to", "1,000", "units", "at", "10:30"}},
        TokenCase{"the cell's wall", {"the", "cell", "'s", "wall"}},
        TokenCase{"They didn't go, and I cannot stay.",
                  {"They", "did", "n't", "go", ",", "and", "I", "can", "not", "stay", "."}},
        TokenCase{"They're here; I'm there and we'll see what you've got.",
                  {"They", "'re", "here", ";", "I", "'m", "there", "and", "we", "'ll", "see",
                   "what", "you", "'ve", "got", "."}},
        TokenCase{"He said, \"Stop it.\"", {"He", "said", ",", "``", "Stop", "it", ".", "''"}},
        TokenCase{"\u201cFine,\u201d she said.", {"``", "Fine", ",", "''", "she", "said", "."}},
        TokenCase{"The cell\u2019s wall doesn\u2019t break\u2014ever\u2026",
                  {"The", "cell", "\u2019s", "wall", "does", "n\u2019t", "break", "\u2014", "ever",
                   "\u2026"}},
        TokenCase{"Cells (e.g. neurons) are [mostly] small.",
                  {"Cells", "(", "e.g.", "neurons", ")", "are", "[", "mostly", "]", "small", "."}},
        TokenCase{"Dr. Smith arrived. He sat down!",
                  {"Dr.", "Smith", "arrived", ".", "He", "sat", "down", "!"}},
        TokenCase{
            "Is it 5%? Yes -- twice the boys' share...",
            {"Is", "it", "5", "%", "?", "Yes", "--", "twice", "the", "boys", "'", "share", "..."}},
        // Every ASCII white space separates tokens, the vertical tab and form feed included.
        TokenCase{"cell\vwall\fgrows\r\nfast", {"cell", "wall", "grows", "fast"}},
        // Unicode white space separates tokens too, also before a final full stop or a clitic.
        TokenCase{"cell\u2003wall\u3000grows\u2028fast\u0085now\u00A0here.",
                  {"cell", "wall", "grows", "fast", "now", "here", "."}},
        TokenCase{"the boys'\u3000share\u2009Dr.", {"the", "boys", "'", "share", "Dr."}},
        // Characters that merely share bytes with a white space stay whole: U+2030, U+3001, U+00A9.
        TokenCase{"5\u2030\u3001\u00A9", {"5\u2030\u3001\u00A9"}},
        // The full stop of an abbreviation that ends the text stays with it.
        TokenCase{"I live in the U.S.", {"I", "live", "in", "the", "U.S."}}, TokenCase{"", {}}));

// Over two million tokens with no full stop anywhere; the tokenizer must work through the whole
// text rather than give up on its size.
TEST(WordTokenize, ALongTextWithoutFullStopIsTokenizedNotRefused) {
    std::string text;
    for (int i = 0; i < 1100000; ++i) {
        text += "cell wall ";
    }
    text += "grows";
    const auto words = word_tokenize(text);
    // 1,100,000 repetitions of two words plus "grows" give 2,200,001 tokens. Index 2,199,999 is
    // the second word of the last pair, the final "wall".
    ASSERT_EQ(words.size(), 2200001u);
    EXPECT_EQ(words[2199999], "wall");
    EXPECT_EQ(words.back(), "grows");
}

struct SentenceCase {
    const char* text;
    std::vector<std::string> sentences;
};

void PrintTo(const SentenceCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class SentTokenize : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(SentTokenize, SplitsOnlyWhereASentenceEnds) {
    EXPECT_EQ(sent_tokenize(GetParam().text), GetParam().sentences);
}

// Each sentence keeps its own text, with inner spacing and closing quotes, while white space
// between sentences is dropped. "J. R.", "2.5", "e.g.", "etc.", "No." and "Fig." do not end a
// sentence, but "p.m.", "art." and "no." do before "Then" or "Art". A blank line ends a heading
// with no stop, and text made only of white space gives no sentences.
INSTANTIATE_TEST_SUITE_P(
    Cases, SentTokenize,
    ::testing::Values(
        SentenceCase{"The cell divides. Each half grows.",
                     {"The cell divides.", "Each half grows."}},
        SentenceCase{"Dr. Smith met Mr. J. R. Jones in the U.S. Army base.",
                     {"Dr. Smith met Mr. J. R. Jones in the U.S. Army base."}},
        SentenceCase{"Prices rose 2.5 percent. Then they fell.",
                     {"Prices rose 2.5 percent.", "Then they fell."}},
        SentenceCase{"Some organelles, e.g. mitochondria, have DNA. Why? Nobody knows!",
                     {"Some organelles, e.g. mitochondria, have DNA.", "Why?", "Nobody knows!"}},
        SentenceCase{"He said \"Go.\" Then he left.", {"He said \"Go.\"", "Then he left."}},
        SentenceCase{"It ends at 5 p.m. Then we rest etc. and stop.",
                     {"It ends at 5 p.m.", "Then we rest etc. and stop."}},
        SentenceCase{
            "See No. 5 and Fig. 2 on art. Art is long. I said no. Then I left.",
            {"See No. 5 and Fig. 2 on art.", "Art is long.", "I said no.", "Then I left."}},
        SentenceCase{"Heading without stop\n\nFirst line of text.",
                     {"Heading without stop", "First line of text."}},
        SentenceCase{"Cells divide.\u3000Each half grows.\u2029",
                     {"Cells divide.", "Each half grows."}},
        SentenceCase{"  \n ", {}}));

} // namespace
} // namespace varnelo::nlp
