/*
 * Tests string_found and exact_matches. string_found finds a term as whole words in a text,
 * plurals included. exact_matches keys the things' label matches by the text's spelling and
 * computes the unmatched remainder. Each case builds a ThingMap from the fixtures and compares
 * keys, URIs and unmatched text. Exact_Match holds only uncontained matches, while All_matches
 * also keeps those contained in another key.
 */
#include "Analysis_Fixtures.hpp"
#include "analysis/Exact_Matching.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

using testing::thing;
using testing::uri;

// Keys are taken in the map's iteration order, so the expected vectors check that order too.
std::vector<std::string> keys(const MatchMap& matches) {
    std::vector<std::string> out;
    for (const auto& [key, record] : matches) {
        out.push_back(key);
    }
    return out;
}

using Keys = std::vector<std::string>;

struct FoundCase {
    const char* term;
    const char* text;
    std::optional<std::string> expected;
};

TEST(StringFound, WholeWordsPluralAndFirstPlainOccurrence) {
    // Matching ignores case but returns the text's own spelling, so the term Cell finds cell and
    // the term cell returns Cell from Cellular cell. A plural is found only from its singular, so
    // mice does not find mouse.
    const FoundCase cases[] = {
        {"cell", "Two cells divide.", "cells"},
        {"Cell", "the cell wall", "cell"},
        // The piece comes from the first plain occurrence, inside "Cellular".
        {"cell", "Cellular cell", "Cell"},
        {"cell", "cellular", std::nullopt},
        {"cell membrane", "a Cell Membranes here", "Cell Membranes"},
        {"e-mail", "send e-mail now", "e-mail"},
        // Letters of any script are word characters.
        {"cell", "\u00e9cell", std::nullopt},
        {"\u00e9nergie", "L'\u00c9NERGIE solaire", "\u00c9NERGIE"},
        // A term ending in a mark needs a word character after it.
        {"cell.", "cell. wall", std::nullopt},
        {"cell.", "cell.wall", "cell."},
        // An empty last word has no plural.
        {"cell ", "cell", std::nullopt},
        // The plural is the inflection engine's, irregular ones included.
        {"mouse", "two mice ran", "mice"},
        {"mice", "one mouse ran", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(string_found(c.term, c.text), c.expected) << c.term << " in " << c.text;
    }
}

TEST(ExactMatches, KeysAreTheTextsSpelling) {
    const ThingMap base{{uri("Cell"), thing({"cell"})}};
    // The key is cells as written in the text; unmatched drops it and lower-cases what is left.
    const auto result = exact_matches("Two cells divide.", base);
    EXPECT_EQ(keys(result.Exact_Match), Keys{"cells"});
    EXPECT_EQ(keys(result.All_matches), Keys{"cells"});
    EXPECT_EQ(result.Exact_Match.at("cells").uri, uri("Cell"));
    EXPECT_EQ(result.unmatched, "two divide.");
}

TEST(ExactMatches, SecondThingOfATakenTokenGoesUnderItsLabelAndIsContained) {
    const ThingMap base{{uri("A"), thing({"cell"})}, {uri("B"), thing({"Cell"})}};
    // Both labels match the token cell: A takes it in Exact_Match, while B is stored in
    // All_matches only, under its own label Cell.
    const auto result = exact_matches("cell", base);
    EXPECT_EQ(keys(result.Exact_Match), Keys{"cell"});
    EXPECT_EQ(result.Exact_Match.at("cell").uri, uri("A"));
    EXPECT_EQ(keys(result.All_matches), (Keys{"Cell", "cell"}));
    EXPECT_EQ(result.All_matches.at("Cell").uri, uri("B"));
    EXPECT_EQ(result.unmatched, "");
}

TEST(ExactMatches, LaterThingWithTheSameLabelReplacesTheEarlier) {
    const ThingMap base{{uri("A"), thing({"membrane"})}, {uri("B"), thing({"membrane"})}};
    const auto result = exact_matches("membrane", base);
    EXPECT_EQ(keys(result.Exact_Match), Keys{"membrane"});
    EXPECT_EQ(result.Exact_Match.at("membrane").uri, uri("B"));
}

TEST(ExactMatches, LabelWithACommaIsTestedAtTheCommaAndTheEmptyMark) {
    const ThingMap base{{uri("Smith"), thing({"Smith, John"})}};
    // The label matches with its comma removed, and All_matches also holds it under the label's
    // spelling Smith John.
    const auto result = exact_matches("smith john", base);
    EXPECT_EQ(keys(result.Exact_Match), Keys{"smith john"});
    EXPECT_EQ(keys(result.All_matches), (Keys{"Smith John", "smith john"}));
}

TEST(ExactMatches, ContainedMatchesStayOnlyInAllMatches) {
    const ThingMap base{{uri("CellMembrane"), thing({"cell membrane"})},
                        {uri("Membrane"), thing({"membrane"})}};
    // The bracketed 12 is cleaned away, so cell membrane matches across it.
    const auto result = exact_matches("cell[12] membrane", base);
    EXPECT_EQ(keys(result.Exact_Match), Keys{"cell membrane"});
    EXPECT_EQ(keys(result.All_matches), (Keys{"membrane", "cell membrane"}));
    // The contained key removes "membrane"; the two-word key removes nothing.
    EXPECT_EQ(result.unmatched, "cell");
}

TEST(ExactMatches, SingularKeyIsContainedInItsPlural) {
    const ThingMap base{{uri("Cells"), thing({"cells"})}, {uri("Cell"), thing({"cell"})}};
    // The singular cell is found inside the token cells, so it is contained in the key cells.
    const auto result = exact_matches("cells", base);
    EXPECT_EQ(keys(result.Exact_Match), Keys{"cells"});
    EXPECT_EQ(keys(result.All_matches), (Keys{"cell", "cells"}));
}

TEST(ExactMatches, UnmatchedWordsKeepTheirMarksAndCapitalisedStopwords) {
    const ThingMap base{{uri("Cell"), thing({"cell"})}};
    // Each cell. keeps its full stop and the capitalised The survives lower-cased, so nothing is
    // removed.
    EXPECT_EQ(exact_matches("The cell. The cell.", base).unmatched, "the cell. the cell.");
    // An uncontained one-word key removes up to two occurrences.
    EXPECT_EQ(exact_matches("cell cell cell", base).unmatched, "cell");
}

TEST(ExactMatches, TokensLoseTheMarksTheyHeldBeforeCleaning) {
    struct Case {
        const char* text;
        const char* unmatched;
    };
    // Cleaning drops brackets, commas and apostrophes, so (membrane), becomes membrane, 1,000
    // becomes 1000 and cell's becomes cells.
    const Case cases[] = {
        {"(membrane), 1,000 cell's", "membrane 1000 cells"},
        // A lone double quote is no mark; a pair made by removing the comma stays.
        {"\"cell\" x\",\"y", "\"cell\" x\"\"y"},
        // A token made only of marks stays as an empty word.
        {"cell () wall", "cell  wall"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto result = exact_matches(c.text, {});
        EXPECT_EQ(result.unmatched, c.unmatched) << c.text;
        EXPECT_TRUE(result.Exact_Match.empty());
        EXPECT_TRUE(result.All_matches.empty());
    }
}

TEST(ExactMatches, LabelsOfOnlyMarksAreNeverStored) {
    const ThingMap base{{uri("Marks"), thing({"/:()", "\"\"", "' '"})}};
    // None of these labels yields a key, even though the text holds the same characters.
    const auto result = exact_matches("a / : ( ) text", base);
    EXPECT_TRUE(result.All_matches.empty());
}

TEST(ExactMatches, RecordNamesTypesByLabelOrByLocalName) {
    const ThingMap base{
        {uri("Cell"), thing({"cell", "cyte"})},
        {uri("HeLa"), thing({"HeLa"}, {uri("Cell"), "http://other.org/onto/Line"},
                            std::string(category_individual))},
    };
    const auto result = exact_matches("HeLa cells", base);
    // A type that is a thing in the map is named by its label cell, while an unknown one is named
    // by the part after its last slash, Line; the third field stays empty here.
    const MatchRecord expected{
        {"cell", "Line"}, uri("HeLa"), {}, "cells.owl", std::string(category_individual)};
    EXPECT_EQ(result.Exact_Match.at("HeLa"), expected);
}

} // namespace
} // namespace varnelo
