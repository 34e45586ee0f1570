/*
 * Checks the noun inflection helpers. plural_noun forms a plural. singular_noun returns a
 * singular, or nullopt when the word is not a plural noun. A parameterised suite runs each pair of
 * forms through both directions, covering regular, Latin, Greek and irregular plurals, capital
 * letters and a two-word noun. A second test covers refusals, WordNet irregulars and unknown
 * words.
 */
#include "platform/nlp/Nlp.hpp"

#include <gtest/gtest.h>

namespace varnelo::nlp {
namespace {

struct NounForms {
    const char* singular;
    const char* plural;
};

// Names each case by its two forms in the test output.
void PrintTo(const NounForms& forms, std::ostream* out) {
    *out << forms.singular << " / " << forms.plural;
}

class Inflection : public ::testing::TestWithParam<NounForms> {};

TEST_P(Inflection, FormsThePluralAndGetsTheSingularBack) {
    EXPECT_EQ(plural_noun(GetParam().singular), GetParam().plural);
    // The singular must come back as the exact original, so case is kept and only the last word of
    // "plant cells" changes.
    EXPECT_EQ(singular_noun(GetParam().plural), std::optional<std::string>(GetParam().singular));
}

INSTANTIATE_TEST_SUITE_P(
    Nouns, Inflection,
    ::testing::Values(NounForms{"cell", "cells"}, NounForms{"class", "classes"},
                      NounForms{"city", "cities"}, NounForms{"leaf", "leaves"},
                      NounForms{"child", "children"}, NounForms{"mouse", "mice"},
                      NounForms{"analysis", "analyses"}, NounForms{"phenomenon", "phenomena"},
                      NounForms{"species", "species"}, NounForms{"box", "boxes"},
                      NounForms{"church", "churches"}, NounForms{"day", "days"},
                      NounForms{"house", "houses"}, NounForms{"shoe", "shoes"},
                      NounForms{"knife", "knives"}, NounForms{"fireman", "firemen"},
                      NounForms{"Child", "Children"}, NounForms{"plant cell", "plant cells"},
                      NounForms{"mitochondrion", "mitochondria"}, NounForms{"nucleus", "nuclei"}));

TEST(Inflection, SaysWhenAWordIsNotAPluralNoun) {
    // Singulars ending in s, such as "glass", "analysis" and "bus", must not be mistaken for
    // plurals. Empty input and a bare "s" also give no singular.
    for (const char* word : {"dog", "glass", "analysis", "virus", "bus", "lens", "", "s"}) {
        EXPECT_EQ(singular_noun(word), std::nullopt) << word;
    }
    // Irregular plurals WordNet knows beyond the built-in list.
    EXPECT_EQ(singular_noun("aardwolves"), "aardwolf");
    // An irregular plural stays as it is.
    EXPECT_EQ(plural_noun("mice"), "mice");
    // A plural found only through WordNet is also left unchanged.
    EXPECT_EQ(plural_noun("aardwolves"), "aardwolves");
    // A plural of a word nobody has seen still follows the rules.
    EXPECT_EQ(singular_noun("blorks"), "blork");
}

} // namespace
} // namespace varnelo::nlp
