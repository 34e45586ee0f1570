#include "hierarchy/Hierarchy_Prediction.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

using Triples = std::vector<RelationTriple>;

// The word classes are given, not tagged, so these cases test the patterns alone.
PosGroups vocabulary() {
    PosGroups groups = empty_pos_groups();
    groups["NOUN"] = {"dog",   "animal", "cell",   "wall",    "plant",     "cells",     "units",
                      "city",  "dogs",   "cats",   "animals", "elephants", "whales",    "corn",
                      "wheat", "grains", "people", "unit",    "nucleus",   "organelle", "doctor",
                      "pet",   "x",      "cows",   "oxen",    "bovines",   "feline"};
    groups["ADJ"] = {"domestic", "red", "small", "good", "large"};
    groups["DET"] = {"a", "an", "the"};
    groups["PROPN"] = {"delhi", "smith"};
    groups["PRONOUN"] = {"they"};
    groups["VERB"] = {"is", "are", "kept"};
    return groups;
}

struct TextCase {
    const char* text;
    Triples expected;
};

TEST(ClassSubclass, FreeText) {
    const std::vector<TextCase> cases{
        {"A dog is a domestic animal", {{"dog", "is", "domestic animal"}}},
        // "is part of" alone would give a parent starting with "the".
        {"The cell wall is part of the plant cell", {{"cell wall", "part of", "plant cell"}}},
        {"Red cells are small units", {{"red cells", "is", "small units"}}},
        // The child runs from the nearest other noun; adjectives before it stay out.
        {"The large plant cell is a unit", {{"plant cell", "is", "unit"}}},
        // "are" is not tried again on "are the units".
        {"Cells are the units", {{"cells", "is", "units"}}},
        {"Delhi is a city", {{"delhi", "instance of", "city"}}},
        {"x is a good one", {}},
        // Each copula is tried on the sentence, in the list's order.
        {"The cell is a unit and the nucleus is an organelle",
         {{"cell", "is", "unit and the nucleus"}, {"nucleus", "is", "organelle"}}},
        // Brackets go before the copulas are looked for.
        {"The nucleus (the core) is an organelle", {{"nucleus", "is", "organelle"}}},
        // Every full stop ends a sentence.
        {"Dr. Smith is a doctor", {{"smith", "instance of", "doctor"}}},
        {"Dogs, cats and other animals", {{"dogs", "is", "animals"}, {"cats", "is", "animals"}}},
        {"Animals such as dogs and cats", {{"dogs", "is", "animals"}, {"cats", "is", "animals"}}},
        {"animals, such as dogs", {{"dogs", "is", "animals"}}},
        {"Such large animals as elephants and whales",
         {{"elephants", "is", "large animals"}, {"whales", "is", "large animals"}}},
        {"Grains such as corn or wheat", {{"corn", "is", "grains"}, {"wheat", "is", "grains"}}},
        {"They and other people", {}},
        {"", {}},
    };
    const PosGroups groups = vocabulary();
    for (const auto& c : cases) {
        EXPECT_EQ(class_subclass(groups, c.text), c.expected) << c.text;
    }
}

struct DefinitionCase {
    const char* what;
    DefinitionMap definitions;
    Triples expected;
};

TEST(ClassSubclass, Definitions) {
    const std::vector<DefinitionCase> cases{
        {"the first copula of the list wins, wherever it stands; the term keeps its case",
         {{"Cat", "A feline that is an animal and is a pet"}},
         {{"Cat", "is", "pet"}}},
        {"no test on the parent's first word",
         {{"Wall", "The wall is part of the cell"}},
         {{"Wall", "part of", "the cell"}}},
        {"a copula with nothing after it, and a missing definition",
         {{"dog", "dog is a"}, {"unknown", "0"}},
         {}},
        {"definitions end with their full stops",
         {{"pet", "An animal kept at home."}, {"cattle", "Cows, oxen and other bovines."}},
         {{"cows", "is", "bovines"}, {"oxen", "is", "bovines"}}},
        {"an unterminated definition runs on into the next one",
         {{"pet", "An animal kept at home"}, {"cattle", "Cows, oxen and other bovines."}},
         {{"oxen", "is", "bovines"}}},
    };
    const PosGroups groups = vocabulary();
    for (const auto& c : cases) {
        EXPECT_EQ(class_subclass(groups, c.definitions), c.expected) << c.what;
    }
}

TEST(ClassSubclass, RepeatedPatternsRepeatRows) {
    EXPECT_EQ(find_Hearst("Animals, such as dogs", vocabulary()),
              (Triples{{"dogs", "is", "animals"}}));
    // The same relation found twice is listed twice.
    EXPECT_EQ(find_Hearst("Animals such as dogs. Animals including dogs", vocabulary()),
              (Triples{{"dogs", "is", "animals"}, {"dogs", "is", "animals"}}));
    EXPECT_EQ(copula_list().size(), 20u);
    EXPECT_EQ(copula_list()[13], "are");
}

} // namespace
} // namespace varnelo
