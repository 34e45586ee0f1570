/*
 * Builders for the hierarchy tests. people makes URIs in one namespace and hierarchy_thing fills a
 * record. people_base assembles a small map with one multi-superclass class and two typed
 * individuals.
 */
#pragma once

#include "resources/Resource_Dictionary.hpp"

#include <string>
#include <vector>

namespace varnelo::testing {

inline std::string people(const std::string& local) {
    return "http://example.org/people#" + local;
}

// Only the labels, category, superclasses, types and source name are set; every other field keeps
// its default. The first label is the one shown in lines, and later labels only widen search.
inline ThingRecord hierarchy_thing(std::vector<std::string> words, std::string_view category,
                                   std::vector<std::string> subclassof = {},
                                   std::vector<std::string> types = {}) {
    ThingRecord r;
    r.words = std::move(words);
    r.category = std::string(category);
    r.subclassof = std::move(subclassof);
    r.types = std::move(types);
    // Every record claims the same source file.
    r.source_name = "people.owl";
    return r;
}

// Agent above Person and Robot, Person above Teacher; Ann and Bob are persons. Student has
// Person only as its second superclass.
inline ThingMap people_base() {
    const std::string owl_thing = "http://www.w3.org/2002/07/owl#Thing";
    ThingMap base;
    // Agent's only superclass is the OWL top class, so its chain ends at Agent.
    base.insert_or_assign(people("Agent"), hierarchy_thing({"Agent"}, category_class, {owl_thing}));
    base.insert_or_assign(people("Person"),
                          hierarchy_thing({"Person", "human"}, category_class, {people("Agent")}));
    base.insert_or_assign(people("Robot"),
                          hierarchy_thing({"Robot"}, category_class, {people("Agent")}));
    // Learner has no record, so a walk from Student ends at Learner's local name.
    base.insert_or_assign(
        people("Student"),
        hierarchy_thing({"Student"}, category_class, {people("Learner"), people("Person")}));
    base.insert_or_assign(people("Teacher"),
                          hierarchy_thing({"Teacher"}, category_class, {people("Person")}));
    // Individuals have no superclasses; their chains run through their types.
    base.insert_or_assign(people("Ann"),
                          hierarchy_thing({"Ann"}, category_individual, {}, {people("Person")}));
    base.insert_or_assign(people("Bob"),
                          hierarchy_thing({"Bob"}, category_individual, {}, {people("Person")}));
    return base;
}

} // namespace varnelo::testing
