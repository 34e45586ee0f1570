/*
 * Finds the things whose words match search terms and builds an ancestry line for each. The line
 * holds the display labels of the thing and its chain of first superclasses, plus the labels of
 * its direct subclasses. to_json lays a line out as a JSON object keyed by level number. shifted
 * moves a line one level deeper before that layout.
 */
#include "resources/Class_Hierarchy.hpp"

#include "platform/Text.hpp"

#include <algorithm>
#include <string>

namespace varnelo {

namespace {

// Only these three categories are searched by predict_line.
bool has_line_category(const ThingRecord& thing) {
    return thing.category == category_class || thing.category == category_description ||
           thing.category == category_individual;
}

// Strips both ends, so "  Pizza \n" becomes "Pizza", and a string of only blanks gives an empty
// one.
std::string trimmed(std::string_view s) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(s.substr(first, s.find_last_not_of(blanks) - first + 1));
}

// Appends the chain of first superclasses above `from`, as URIs. Dictionaries are not checked
// for cycles or for superclasses outside the selection, so the walk ends at either.
void class_walk(const std::string& from, const ThingMap& base, std::vector<std::string>& uris) {
    auto current = base.find(from);
    while (current != base.end() && !current->second.subclassof.empty()) {
        const auto& next = current->second.subclassof.front();
        // The OWL top class ends the chain without being listed. A URI already collected also ends
        // it, which stops a cycle.
        if (next.find("owl#Thing") != std::string::npos ||
            std::find(uris.begin(), uris.end(), next) != uris.end()) {
            return;
        }
        uris.push_back(next);
        // A superclass missing from base has already been pushed, so it still shows as the line's
        // last label before the loop ends.
        current = base.find(next);
    }
}

ordered_json level_map_json(const std::vector<std::string>& labels, int first_key) {
    ordered_json map = ordered_json::object();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // With first_key 1, labels {A,B} become {"1":A,"2":B}.
        map[std::to_string(first_key + static_cast<int>(i))] = labels[i];
    }
    return map;
}

} // namespace

AncestryLine get_classes(const std::string& URI, const ThingMap& base, std::string_view cat,
                         std::ostream& diagnostics) {
    std::vector<std::string> uris{URI};
    if (cat == category_class) {
        class_walk(URI, base, uris);
    } else if (cat == category_individual) {
        // The individual's URI is echoed to diagnostics before its line is logged.
        diagnostics << URI << '\n';
        const auto thing = base.find(URI);
        if (thing != base.end() && !thing->second.types.empty()) {
            // The first type is shown even when it is the OWL top class; only its chain is cut.
            const auto& type = thing->second.types.front();
            // A type equal to the individual itself adds nothing, so the line is just the
            // individual.
            if (type != URI) {
                uris.push_back(type);
                class_walk(type, base, uris);
            }
        }
    }
    AncestryLine line;
    for (const auto& uri : uris) {
        line.labels.push_back(display_label(uri, base));
    }
    line.subclasses = lower_classes(URI, base);
    // This log always keys levels from 0, whatever first_key the line later gets.
    diagnostics << level_map_json(line.labels, 0).dump() << '\n';
    return line;
}

// Scans the whole base. Only things whose first superclass is URI count, so a class listed as a
// later superclass is not included.
std::vector<std::string> lower_classes(const std::string& URI, const ThingMap& base) {
    std::vector<std::string> labels;
    for (const auto& [uri, thing] : base) {
        if (!thing.subclassof.empty() && thing.subclassof.front() == URI) {
            labels.push_back(display_label(uri, base));
        }
    }
    return labels;
}

std::vector<AncestryLine> predict_line(const ThingMap& base, const std::vector<std::string>& terms,
                                       std::ostream& diagnostics) {
    if (terms.empty()) {
        return {};
    }
    // Lowered once: a large ontology is searched for every term.
    struct Candidate {
        // Pointers into base stay valid for this call because base is const and is not changed
        // here.
        const std::string* uri;
        const ThingRecord* thing;
        std::vector<std::string> lower_labels;
    };
    std::vector<Candidate> candidates;
    for (const auto& [uri, thing] : base) {
        if (has_line_category(thing)) {
            Candidate c{&uri, &thing, {}};
            for (const auto& word : thing.words) {
                c.lower_labels.push_back(to_lower(word));
            }
            candidates.push_back(std::move(c));
        }
    }
    std::vector<AncestryLine> lines;
    for (const auto& term : terms) {
        const auto key = to_lower(trimmed(term));
        for (const auto& c : candidates) {
            // The match is exact after lower-casing, not a substring test. Stored words are not
            // trimmed, unlike the term.
            if (std::find(c.lower_labels.begin(), c.lower_labels.end(), key) ==
                c.lower_labels.end()) {
                continue;
            }
            auto line = get_classes(*c.uri, base, c.thing->category, diagnostics);
            // A thing that matches several terms yields one line per term, in term order and then
            // base order.
            line.uri = {*c.uri};
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

AncestryLine shifted(AncestryLine line) {
    line.first_key += 1;
    return line;
}

std::vector<AncestryLine> shifted(std::vector<AncestryLine> lines) {
    for (auto& line : lines) {
        line = shifted(std::move(line));
    }
    return lines;
}

ordered_json to_json(const AncestryLine& line) {
    auto map = level_map_json(line.labels, line.first_key);
    // Subclasses sit one key below the first label and the URI list two below, so with first_key 1
    // they land at "0" and "-1".
    map[std::to_string(line.first_key - 1)] = line.subclasses;
    map[std::to_string(line.first_key - 2)] = line.uri;
    return map;
}

} // namespace varnelo
