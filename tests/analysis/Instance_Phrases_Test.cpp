// Instance phrases against the straightforward walk they replaced, and on runs of names long
// enough that a walk quadratic in the run would not end: the shape of the result is checked
// there, never the time.

#include "Instance_Scan.hpp"
#include "analysis/Substring_Counts.hpp"
#include "analysis/collocations.hpp"
#include "platform/Text.hpp"

#include <gtest/gtest.h>
#include <random>

namespace varnelo {
namespace {

using Words = std::vector<std::string>;

// Fills only the PROPN group and keeps just the instances of create_phrase. The word lists are
// passed as given, while the scan they are compared with gets them lower-cased.
Words instances(const std::string& text, const Words& proper_nouns, const Words& capitalised = {}) {
    auto groups = empty_pos_groups();
    groups["PROPN"] = proper_nouns;
    return create_phrase("", groups, text, {}, capitalised).instances;
}

// Each pattern gets one expected count, summed over all texts and kept in pattern order, so the
// repeated "an" is expected twice.
TEST(SubstringCounts, CountsOverlappingOccurrencesWithinEachText) {
    const Words texts{"banana", "ananas", "", "nan", "a\nb"};
    const Words patterns{"ana", "an", "a", "nan", "banana", "nab", "", "b", "x", "an", "\n"};
    std::vector<std::size_t> expected;
    for (const auto& pattern : patterns) {
        std::size_t n = 0;
        for (const auto& text : texts) {
            // Restarting one past each hit counts overlaps: "ana" is found at 1 and 3 in "banana".
            // An empty pattern stops the loop at once and counts zero.
            for (auto pos = text.find(pattern); !pattern.empty() && pos != std::string::npos;
                 pos = text.find(pattern, pos + 1)) {
                ++n;
            }
        }
        expected.push_back(n);
    }
    EXPECT_EQ(SubstringCounts(patterns).count_in(texts), expected);
    EXPECT_EQ(expected[0], 4u); // "ana" twice in "banana" and twice in "ananas"
}

// Each seed builds a text of up to 24 words, each followed by a newline one time in seven, and up
// to five proper nouns and capitalised words, repeats and mixed case included.
TEST(InstancePhrases, EqualTheWalkFromEveryProperNoun) {
    const Words vocabulary{"paris", "Paris", "london", "London,", "of",  "in",
                           "on",    "for",   "ann",    "Joanne",  "the", "bank",
                           "west",  "Lake",  "ann's",  "x",       "",    ",",
                           "in,",   "de",    "Rome.",  "rome",    "é",   "Élan"};
    // Takes its list by value and returns a lowered copy, leaving the case's own lists as picked.
    const auto lowered = [](Words words) {
        for (auto& word : words) {
            word = to_lower(word);
        }
        return words;
    };
    std::size_t found = 0;
    for (unsigned seed = 0; seed < 3000; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
        };
        std::string text;
        for (auto n = pick(25); n > 0; --n) {
            text += vocabulary[pick(vocabulary.size())] + (pick(7) == 0 ? "\n" : " ");
        }
        Words proper_nouns;
        Words capitalised;
        for (auto n = pick(6); n > 0; --n) {
            proper_nouns.push_back(vocabulary[pick(vocabulary.size())]);
            capitalised.push_back(vocabulary[pick(vocabulary.size())]);
        }
        SCOPED_TRACE("case " + std::to_string(seed) + ": " + text);
        const auto result = instances(text, proper_nouns, capitalised);
        ASSERT_EQ(result, instance_scan::instance_phrases(text, lowered(proper_nouns),
                                                          lowered(capitalised)));
        found += result.size();
    }
    // Requires more than one instance per case on average, so agreement on empty results alone
    // cannot pass.
    EXPECT_GT(found, 3000u);
}

// A name of five letters, distinct for each number, so that no name holds another.
std::string name(std::size_t i) {
    std::string out(1, 'N');
    // The four letters after 'N' are the number in base 26, least significant first: 0 gives
    // "Naaaa" and 27 gives "Nbbaa". They stay distinct below 26 to the fourth, well above 20,000.
    for (auto n = i; out.size() < 5; n /= 26) {
        out += static_cast<char>('a' + n % 26);
    }
    return out;
}

TEST(InstancePhrases, LongRunsOfNamesGiveTheirWholeRuns) {
    const Words cities{"Paris", "London", "Berlin", "Madrid", "Rome"};
    Words distinct_names;
    for (std::size_t i = 0; i < 20000; ++i) {
        distinct_names.push_back(name(i));
    }
    const auto repeated = [](const Words& words, std::size_t times, const std::string& blank) {
        Words out;
        for (std::size_t t = 0; t < times; ++t) {
            out.insert(out.end(), words.begin(), words.end());
        }
        // The blank goes between every pair of words, and also between copies, so the text neither
        // starts nor ends with one.
        return join(out, blank);
    };
    struct Case {
        std::string label;
        std::string text;
        Words proper_nouns;
        Words expected;
    };
    // 3,000 copies of five cities make one run of 15,000 names.
    const auto run = repeated(cities, 3000, " ");
    const auto names = join(distinct_names, " ");
    Words lowered_names;
    for (const auto& n : distinct_names) {
        lowered_names.push_back(to_lower(n));
    }
    // With " and " between names, "and" is no connector, so each name is its own phrase. Each
    // token "rome." is not the proper noun "rome", so a run ends before it, and "rome" is kept as
    // a proper noun lying inside no phrase. In the last case "of" continues the run but "the" ends
    // it, and the trailing "of" is dropped.
    const Case cases[] = {
        {"one run of five names, 15,000 long", run + "\n", cities, {to_lower(run)}},
        {"one run of 20,000 distinct names", names + " end\n", distinct_names, {to_lower(names)}},
        {"20,000 distinct names, each its own phrase", join(distinct_names, " and ") + "\n",
         distinct_names, lowered_names},
        {"runs of five cut by full stops",
         repeated({"Paris London Berlin Madrid Rome."}, 4000, " "),
         cities,
         {"rome", "paris london berlin madrid"}},
        {"a run ending in a connector",
         repeated(cities, 2000, " of ") + " of the",
         cities,
         {to_lower(repeated(cities, 2000, " of "))}},
    };
    for (const auto& c : cases) {
        // Only the result is compared; the run time is not measured.
        EXPECT_EQ(instances(c.text, c.proper_nouns), c.expected) << c.label;
    }
}

} // namespace
} // namespace varnelo
