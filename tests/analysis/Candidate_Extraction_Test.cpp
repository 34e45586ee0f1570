/*
 * Tests the text splitting, capitalised-word and occurrence-counting steps that feed candidate
 * extraction, then extract_candidates on a full analysis. One property test checks
 * candidate_occurrences against a reference that searches the blank-padded, lower-cased text, over
 * 2000 seeded random inputs.
 */
#include "analysis/Candidate_Extraction.hpp"
#include "platform/Text.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace varnelo {
namespace {

using Words = std::vector<std::string>;

TEST(CandidateExtraction, PiecesKeepEmptyPiecesAndLineBreaks) {
    // Pieces are split on single blanks only, so a double blank gives an empty piece and a line
    // break stays inside its piece; commas and apostrophes are dropped from the words.
    const auto words = text_words("Cells, the cell  wall\nplant of e-mail's\n");
    EXPECT_EQ(words.with_stopwords,
              (Words{"Cells", "the", "cell", "", "wall\nplant", "of", "e-mails\n"}));
    // "of" is kept: it holds multi-word terms together.
    EXPECT_EQ(words.without_stopwords,
              (Words{"Cells", "cell", "", "wall\nplant", "of", "e-mails\n"}));
    // The count of six includes the empty piece.
    EXPECT_EQ(cleaned_word_count(words), 6u);
    EXPECT_TRUE(is_annotation_stopword("the"));
    EXPECT_FALSE(is_annotation_stopword("The"));
    EXPECT_FALSE(is_annotation_stopword("and"));
}

TEST(CandidateExtraction, CapitalisedWordsAroundFullStops) {
    struct Case {
        const char* text;
        Words expected;
    };
    const Case cases[] = {
        {"Cells divide. Plants grow.  Roots Spread\nLeaves and HeLa",
         {"Roots", "Spread", "Leaves", "He"}},
        {" Cells grow", {"Cells"}},
        {"the USA and McDonald", {"Mc"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(capitalised_words(c.text), c.expected) << c.text;
    }
}

TEST(CandidateExtraction, OccurrencesAreWholeWordsCountedWithoutOverlap) {
    // Padded and lowered, these pieces read " cell wall cell cell wallplant  ". Of the three cell
    // pieces only the first two count, plant counts 0 because it is glued to wall, and cell wall
    // counts 1.
    const Words pieces{"Cell", "wall", "cell", "cell", "wall\nplant", ""};
    // The second of two adjacent occurrences shares its blank with the first; a line break
    // glues its neighbours together.
    EXPECT_EQ(candidate_occurrences({"cell", "Wall", "plant", "cell wall"}, pieces),
              (OccurrenceCounts{{"cell", 2}, {"wall", 1}, {"plant", 0}, {"cell wall", 1}}));

    // Bank of the West is found among the pieces with stopwords, but not once the is removed,
    // since the words no longer stand together.
    const auto words = text_words("I saw the Bank of the West\n");
    EXPECT_EQ(
        candidate_occurrences({"bank of the west"}, words.with_stopwords).at("bank of the west"),
        1u);
    EXPECT_EQ(
        candidate_occurrences({"bank of the west"}, words.without_stopwords).at("bank of the west"),
        0u);
}

// The count as a search of the lowered text for the candidate between blanks finds it.
std::size_t blank_delimited_count(const std::string& candidate, const Words& pieces) {
    // Appended piece by piece: literal + std::string&& makes GCC 12 report a bogus -Wrestrict.
    std::string padded(1, ' ');
    // A blank at each end lets the first and last pieces sit between blanks like the others.
    padded.append(join(pieces, " ")).push_back(' ');
    // Line breaks are removed, not replaced, which glues their neighbours together as
    // candidate_occurrences does.
    const auto text = to_lower(replace_all(padded, "\n", ""));
    std::string needle(1, ' ');
    needle.append(to_lower(candidate)).push_back(' ');
    std::size_t count = 0;
    // Each search resumes after the whole needle, so its trailing blank is used up and the second
    // of two adjacent occurrences is missed.
    for (auto pos = text.find(needle); pos != std::string::npos;
         pos = text.find(needle, pos + needle.size())) {
        ++count;
    }
    return count;
}

TEST(CandidateExtraction, OccurrencesEqualTheBlankDelimitedSearch) {
    // The vocabulary mixes case, an empty word, a line break inside a word, non-ASCII letters and
    // a two-word entry, so random phrases reach each of those cases.
    const Words vocabulary{"cell", "Cell", "wall", "", "of", "a\nb", "a", "b", "é", "É", "x y"};
    for (unsigned seed = 0; seed < 2000; ++seed) {
        // Each case seeds its own generator, so a reported case number reproduces exactly.
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
        };
        const auto phrase = [&](std::size_t max_words) {
            Words words;
            for (auto n = 1 + pick(max_words); n > 0; --n) {
                words.push_back(vocabulary[pick(vocabulary.size())]);
            }
            return words;
        };
        const auto pieces = phrase(20);
        Words candidates;
        for (auto n = pick(6); n > 0; --n) {
            candidates.push_back(join(phrase(3), " "));
        }
        const auto counts = candidate_occurrences(candidates, pieces);
        for (const auto& candidate : candidates) {
            // Counts are keyed by the lower-cased candidate, so Cell and cell share one entry.
            ASSERT_EQ(counts.at(to_lower(candidate)), blank_delimited_count(candidate, pieces))
                << "case " << seed << ": [" << candidate << "]";
        }
    }
}

TEST(CandidateExtraction, CandidatesOfAnAnalysedTextWithTheirCounts) {
    const std::string text = "The cell wall of a plant cell.\nResearchers visit Delhi.\n";
    std::ostringstream diagnostics;
    // No resources are given, so the analysis matches nothing.
    const auto analysis = all_functions(text, {}, {}, diagnostics);
    const auto capitalised = capitalised_words(text);
    // The leading The and Researchers, which follows a full stop, are not taken.
    EXPECT_EQ(capitalised, Words{"Delhi"});
    const auto terms = extract_candidates(analysis, text, text_words(text), capitalised);
    const auto& classes = terms.candidates.classes;
    ASSERT_NE(std::find(classes.begin(), classes.end(), "cell"), classes.end());
    // The second "cell" is glued to "Researchers" by the line break.
    EXPECT_EQ(terms.class_counts.at("cell"), 1u);
    EXPECT_EQ(terms.class_counts.size(), classes.size());
    const auto& instances = terms.candidates.instances;
    // Instances are lower-cased, so Delhi appears as delhi.
    EXPECT_NE(std::find(instances.begin(), instances.end(), "delhi"), instances.end());
    EXPECT_EQ(terms.instance_counts.at("delhi"), 1u);
}

} // namespace
} // namespace varnelo
