/*
 * Tests how a hierarchy line is built from a thing map. get_classes starts at a thing and climbs
 * through the first superclass of a class or the first type of an individual. It stops at a cycle,
 * or at a URI missing from the map, which it shows by its local name. lower_classes lists the
 * things whose first superclass is a given URI. predict_line turns each search term into lines,
 * and to_json and shifted give each line its numbered keys.
 */
#include "Hierarchy_Fixture.hpp"
#include "resources/Class_Hierarchy.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace varnelo {
namespace {

using testing::hierarchy_thing;
using testing::people;
using testing::people_base;
using Labels = std::vector<std::string>;

// One table row: a name printed when the row fails, the URI the walk starts from, and the labels
// expected from that thing upward.
struct WalkCase {
    const char* name;
    std::string uri;
    Labels labels;
};

TEST(GetClasses, WalksFirstSuperclassesAndFirstTypes) {
    auto base = people_base();
    // Nobody has no types, so an individual's walk can end at the individual itself.
    base.insert_or_assign(people("Nobody"), hierarchy_thing({"Nobody"}, category_individual));
    // Agent is listed as the property's superclass, yet the expected line holds only "knows": the
    // walk does not climb from a property.
    base.insert_or_assign(people("knows"),
                          hierarchy_thing({"knows"}, category_object_property, {people("Agent")}));
    // Trace for Student: its first superclass is Learner, which has no record, so the walk ends
    // there with that local name. Person, its second superclass, is never visited. Agent's only
    // superclass is the top class, which adds no label.
    const std::vector<WalkCase> cases = {
        {"class under the top class", people("Agent"), {"Agent"}},
        {"class chain", people("Person"), {"Person", "Agent"}},
        {"only the first superclass", people("Student"), {"Student", "Learner"}},
        {"individual with a type", people("Ann"), {"Ann", "Person", "Agent"}},
        {"individual without types", people("Nobody"), {"Nobody"}},
        {"property", people("knows"), {"knows"}},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        // The category is taken from the record, so each case walks as its own kind of thing.
        const auto line = get_classes(c.uri, base, base.at(c.uri).category, out);
        EXPECT_EQ(line.labels, c.labels) << c.name;
    }
}

TEST(GetClasses, EndsOnACycleAndAtAUriOutsideTheSelection) {
    ThingMap base;
    base.insert_or_assign(people("A"), hierarchy_thing({"A"}, category_class, {people("B")}));
    base.insert_or_assign(people("B"), hierarchy_thing({"B"}, category_class, {people("A")}));
    base.insert_or_assign(people("C"),
                          hierarchy_thing({"C"}, category_class, {"http://elsewhere.org/x/Gone"}));
    base.insert_or_assign(people("Eve"), hierarchy_thing({"Eve"}, category_individual, {},
                                                         {"http://www.w3.org/2002/07/owl#Thing"}));
    std::ostringstream out;
    // A leads to B and B leads back to A, so the walk stops before A repeats, giving A, B.
    EXPECT_EQ(get_classes(people("A"), base, category_class, out).labels, (Labels{"A", "B"}));
    // C's superclass URI is not in the map, so the line ends with its local name and the walk goes
    // no further.
    EXPECT_EQ(get_classes(people("C"), base, category_class, out).labels, (Labels{"C", "Gone"}));
    // Eve's only type is the OWL top class, which has no record here, so it appears by its local
    // name "Thing".
    EXPECT_EQ(get_classes(people("Eve"), base, category_individual, out).labels,
              (Labels{"Eve", "Thing"}));
    // The individual walk writes the starting URI to the output stream.
    EXPECT_NE(out.str().find(people("Eve")), std::string::npos);
}

TEST(LowerClasses, ListsOnlyThingsWhoseFirstSuperclassIsTheUri) {
    const auto base = people_base();
    // Ann and Bob are missing because they reach Person through types, not superclasses.
    EXPECT_EQ(lower_classes(people("Agent"), base), (Labels{"Person", "Robot"}));
    // Student is left out because Person is only its second superclass.
    EXPECT_EQ(lower_classes(people("Person"), base), Labels{"Teacher"});
}

TEST(PredictLine, FindsThingsByAnyLabelTrimmedAndIgnoringCase) {
    auto base = people_base();
    base.insert_or_assign(people("Paris"),
                          hierarchy_thing({"paris"}, category_individual, {}, {people("City")}));
    base.insert_or_assign(people("City"), hierarchy_thing({"City", "Paris"}, category_class));
    base.insert_or_assign(people("Rome"), hierarchy_thing({"rome "}, category_class));
    base.insert_or_assign(people("bob"), hierarchy_thing({"bob"}, category_datatype_property));
    std::ostringstream out;

    // The term is trimmed to "Paris" and compared without case. It matches the individual's label
    // "paris" and City's second label "Paris", which gives two lines.
    const auto paris = predict_line(base, {"  Paris\n"}, out);
    ASSERT_EQ(paris.size(), 2u);
    EXPECT_EQ(paris[0].labels, (Labels{"paris", "City"}));
    // uri is a vector that holds the URI of the matched thing.
    EXPECT_EQ(paris[0].uri, Labels{people("Paris")});
    EXPECT_EQ(paris[1].labels, Labels{"City"});

    // Only the term is trimmed, not the stored label. "rome" and a trimmed "rome " both miss the
    // label "rome ", so nothing is found.
    EXPECT_TRUE(predict_line(base, {"rome", "rome "}, out).empty());
    // "HUMAN" matches Person's second label, "human", but the line starts from Person's first
    // label.
    EXPECT_EQ(predict_line(base, {"HUMAN"}, out).front().labels, (Labels{"Person", "Agent"}));
    // The property labelled "bob" yields nothing; a repeated term yields its line again.
    EXPECT_EQ(predict_line(base, {"bob", "Bob"}, out).size(), 2u);
}

TEST(AncestryLine, KeysInOrderAndRaisedByOneInTheShiftedForm) {
    const auto base = people_base();
    std::ostringstream out;
    const auto line = predict_line(base, {"Person"}, out).front();
    // Key "0" is the thing's label and positive keys climb its chain. "-1" lists its lower classes
    // and "-2" holds its URI; shifted raises every key by one.
    EXPECT_EQ(to_json(line).dump(), R"({"0":"Person","1":"Agent","-1":["Teacher"],"-2":[")" +
                                        people("Person") + R"("]})");
    EXPECT_EQ(to_json(shifted(line)).dump(),
              R"({"1":"Person","2":"Agent","0":["Teacher"],"-1":[")" + people("Person") + R"("]})");
}

} // namespace
} // namespace varnelo
