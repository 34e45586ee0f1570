// The indexed link search against the straightforward one, on random texts and key sets built
// from the spellings that make it hard: plurals, marks, brackets, quotes, case variants, other
// scripts, keys that begin or end with a mark and words that hold a key twice ("star-star").
// Every case is seeded by its number, so a failure names the case that reproduces it.

#include "Link_Scan.hpp"
#include "analysis/Exact_Matching.hpp"

#include <gtest/gtest.h>
#include <random>

namespace varnelo {
namespace {

const std::vector<std::string> pieces{
    "star",  "stars",  "Star",    "STARS",  "star-forming", "star-star", "-forming", "forming",
    "cell",  "cells",  "Cell",    "mouse",  "mice",         "Jupiter",   "Jupiter!", "!",
    "A",     "a",      "the",     "of",     "énergie",      "ÉNERGIE",   "Straße",   "αβ",
    "Ωmega", "细胞",   "e-mail",  "C++",    "(R)",          "x.",        ".NET",     "a_b",
    "1,000", "42",     "cell's",  "cells'", "\"cell\"",     "''star''",  "[12]",     "(cell",
    "star)", "{star}", "[light]", "smith,", "John;",        "/",         ":",        "-",
    "...",   "it's",   "İ",       "K",      "\u212a",       "light",     "lights",   "é",
};

std::string phrase(std::mt19937& random, std::size_t max_words) {
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    std::string out;
    for (auto n = 1 + pick(max_words); n > 0; --n) {
        // Joined without a blank now and then, so marks stick to words.
        out += (out.empty() || pick(5) == 0 ? "" : " ") + pieces[pick(pieces.size())];
    }
    return out;
}

struct Case {
    std::string text;
    MatchMap keys;
};

// Half the cases take the keys exact matching finds, as the annotation does; the others take
// random keys, which need not occur in the text at all.
Case random_case(unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    Case c;
    for (auto n = pick(30); n > 0; --n) {
        c.text += phrase(random, 3) + (pick(8) == 0 ? "\n" : pick(10) == 0 ? "  " : " ");
    }
    if (seed % 2 == 0) {
        ThingMap base;
        for (auto things = pick(10); things > 0; --things) {
            ThingRecord thing;
            for (auto labels = 1 + pick(3); labels > 0; --labels) {
                thing.words.push_back(phrase(random, 2));
            }
            thing.category = "Classes";
            base.insert_or_assign("http://example.org/t#" + std::to_string(pick(12)),
                                  std::move(thing));
        }
        c.keys = exact_matches(c.text, base).Exact_Match;
        if (seed % 4 == 0) {
            c.text = respace(c.text);
        }
    } else {
        for (auto n = pick(8); n > 0; --n) {
            MatchRecord record;
            record.uri = "http://example.org/t#" + std::to_string(n);
            c.keys.insert_or_assign(phrase(random, 2), record);
        }
    }
    return c;
}

std::string describe(unsigned seed, const Case& c) {
    std::string out = "case " + std::to_string(seed) + ", text: " + c.text + "\nkeys:";
    for (const auto& [key, record] : c.keys) {
        out += " [" + key + "]";
    }
    return out;
}

TEST(IndexedLinks, EqualTheSearchOfEveryKeyAfterEveryWord) {
    std::size_t links = 0;
    for (unsigned seed = 0; seed < 4000; ++seed) {
        const auto c = random_case(seed);
        SCOPED_TRACE(describe(seed, c));
        const auto indexed = link_matches(c.text, c.keys);
        ASSERT_EQ(indexed, link_scan::link_matches(c.text, c.keys));
        links += static_cast<std::size_t>(std::count_if(
            indexed.begin(), indexed.end(), [](const TextRun& run) { return !run.uri.empty(); }));
    }
    // The cases are only worth comparing if many of them link something.
    EXPECT_GT(links, 4000u);
}

TEST(IndexedLinks, HandPickedPlaces) {
    // Where a match ends inside a word, and where a key begins or ends with a mark.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"star-star x", {"star"}},
        {"star-star-star stars", {"star", "-star"}},
        {"a!b !b b!", {"!b", "b!", "a"}},
        {"See Jupiter! A star.", {"Jupiter", "star", "Jupiter!"}},
        {"x.y x. z", {"x.", "x"}},
        {"lights light", {"light", "lights"}},
        {"(R)-cell (R)", {"(R)", "-cell", "cell"}},
        {"Kelvin \u212a k \u212aelvin", {"k", "kelvin"}},
        {"İİ İ i̇", {"i̇", "İ"}},
        {"... ...a", {"...", "a"}},
        {"cell wall cell walls", {"cell wall", "wall", "cell"}},
    };
    for (const auto& [text, key_list] : cases) {
        MatchMap keys;
        for (const auto& key : key_list) {
            keys.insert_or_assign(key, MatchRecord{{}, "u:" + key, {}, "", ""});
        }
        SCOPED_TRACE(text);
        const auto scanned = link_scan::link_matches(text, keys);
        EXPECT_EQ(link_matches(text, keys), scanned);
        EXPECT_GT(scanned.size(), 1u);
    }
}

} // namespace
} // namespace varnelo
