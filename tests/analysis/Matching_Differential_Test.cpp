// The indexed matchers against the per-label scan, on random texts and dictionaries built from
// the spellings that make whole-word matching hard: plurals, marks, brackets, quotes, case
// variants, words of other scripts and labels that begin or end with a non-word character.
// Every case is seeded by its number, so a failure names the case that reproduces it.

#include "Analysis_Fixtures.hpp"
#include "Label_Scan.hpp"

#include <gtest/gtest.h>
#include <random>

namespace varnelo {
namespace {

const std::vector<std::string> pieces{
    "cell",  "cells",   "Cell",     "CELLS",   "membrane", "membranes", "mouse",    "mice",
    "wall",  "plasma",  "light",    "nucleus", "nuclei",   "the",       "of",       "The",
    "and",   "énergie", "ÉNERGIE",  "Straße",  "αβ",       "Ωmega",     "細胞",     "e-mail",
    "C++",   "(R)",     "-ase",     "x.",      ".NET",     "a_b",       "1,000",    "1000",
    "42",    "hi",      "nan",      "cell's",  "cells'",   "\"cell\"",  "''wall''", "[12]",
    "(cell", "wall)",   "{plasma}", "[light]", "smith,",   "John;",     "/",        ":",
    "\\",    "-",       "...",      "it's",    "Cellular", "cellwall",  "éé",       "İ",
};

struct Case {
    std::string text;
    ThingMap base;
};

Case random_case(unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const auto phrase = [&](std::size_t max_words) {
        std::string out;
        for (auto n = 1 + pick(max_words); n > 0; --n) {
            // Joined without a blank now and then, so marks stick to words.
            out += (out.empty() || pick(6) == 0 ? "" : " ") + pieces[pick(pieces.size())];
        }
        return out;
    };
    Case c;
    for (auto n = pick(40); n > 0; --n) {
        c.text += phrase(3) + (pick(8) == 0 ? "\n" : " ");
    }
    for (auto things = pick(12); things > 0; --things) {
        ThingRecord thing;
        for (auto labels = 1 + pick(3); labels > 0; --labels) {
            thing.words.push_back(phrase(3));
        }
        thing.category = "Classes";
        thing.source_name = "random.owl";
        c.base.insert_or_assign("http://example.org/random#T" + std::to_string(pick(16)),
                                std::move(thing));
    }
    return c;
}

std::vector<std::pair<std::string, MatchRecord>> entries(const MatchMap& matches) {
    return {matches.begin(), matches.end()};
}

std::string describe(unsigned seed, const Case& c) {
    std::string out = "case " + std::to_string(seed) + ", text: " + c.text + "\nlabels:";
    for (const auto& [uri, thing] : c.base) {
        for (const auto& label : thing.words) {
            out += " [" + label + "]";
        }
    }
    return out;
}

TEST(IndexedMatching, ExactMatchesEqualThePerLabelScan) {
    for (unsigned seed = 0; seed < 4000; ++seed) {
        const auto c = random_case(seed);
        SCOPED_TRACE(describe(seed, c));
        const auto indexed = exact_matches(c.text, c.base);
        const auto scanned = label_scan::exact_matches(c.text, c.base);
        ASSERT_EQ(entries(indexed.Exact_Match), entries(scanned.Exact_Match));
        ASSERT_EQ(entries(indexed.All_matches), entries(scanned.All_matches));
        ASSERT_EQ(indexed.unmatched, scanned.unmatched);
    }
}

TEST(IndexedMatching, PartialMatchesEqualThePerLabelScan) {
    for (unsigned seed = 0; seed < 1000; ++seed) {
        const auto c = random_case(seed);
        SCOPED_TRACE(describe(seed, c));
        const auto exact = label_scan::exact_matches(c.text, c.base);
        // Every other case searches the whole text, so words of exact matches reach the search.
        const auto& words = seed % 2 == 0 ? exact.unmatched : c.text;
        ASSERT_EQ(similar_words(words, c.base, exact.All_matches),
                  label_scan::similar_words(words, c.base, exact.All_matches));
    }
}

TEST(IndexedMatching, HandPickedBoundaries) {
    // Cases where the first word of a label is not where a naive index would look.
    struct Boundary {
        const char* label;
        const char* text;
    };
    const Boundary cases[] = {
        {"(R)-cell", "the (R)-cell line"},
        {"-ase", "lig-ase and -ase"},
        {"C++", "C++11 code"},
        {".NET", "a.NET b .NET"},
        {"x.", "x.y x. z"},
        {"...", "a...b"},
        {"cell", "Cellular cells cell"},
        {"mouse", "Mice mice"},
        {"İ", "i̇ İ"},
        {"é", "É é"},
        {"cell wall", "cell walls"},
        {"wall s", "wall s"},
    };
    for (const auto& b : cases) {
        const Case c{b.text, {{testing::uri("X"), testing::thing({b.label})}}};
        SCOPED_TRACE(describe(0, c));
        const auto indexed = exact_matches(c.text, c.base);
        const auto scanned = label_scan::exact_matches(c.text, c.base);
        EXPECT_EQ(entries(indexed.All_matches), entries(scanned.All_matches));
        EXPECT_FALSE(scanned.All_matches.empty());
    }
}

} // namespace
} // namespace varnelo
