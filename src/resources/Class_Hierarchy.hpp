#pragma once

#include "platform/Json_Layout.hpp"
#include "resources/Resource_Dictionary.hpp"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// One thing placed in its class hierarchy. As a map its keys are, in order: the thing's label at
// `first_key`, its ancestors' labels at the keys after it (nearest first), its direct subclasses
// at `first_key` - 1 and its URI at `first_key` - 2. `predict_line` gives lines whose thing
// stands at "0"; the callers show them shifted, every key raised by one.
struct AncestryLine {
    std::vector<std::string> labels; // the thing, then its ancestors
    std::vector<std::string> subclasses;
    std::vector<std::string> uri; // the thing's URI as the only element
    int first_key = 0;

    bool operator==(const AncestryLine&) const = default;
};

inline constexpr int shifted_first_key = 1;

// The walk from a thing up its chain of first superclasses (for a named individual: its first
// type, then that class's chain), with the labels of its direct subclasses; `uri` is left empty.
// The walk stops at the OWL top class, at a class already on the line, and at a URI the
// selection holds no record of (shown by its local name). The individual's URI and the finished
// level map are written to `diagnostics`.
AncestryLine get_classes(const std::string& URI, const ThingMap& base, std::string_view cat,
                         std::ostream& diagnostics = std::cout);

// Display labels of the things whose first superclass is exactly `URI`, in `base` order.
std::vector<std::string> lower_classes(const std::string& URI, const ThingMap& base);

// The lines of every class, description or named individual one of whose labels equals a term
// (trimmed, ignoring case), term by term, in `base` order.
std::vector<AncestryLine> predict_line(const ThingMap& base, const std::vector<std::string>& terms,
                                       std::ostream& diagnostics = std::cout);

// The line with every key raised by one: the thing at "1", its subclasses at "0", its URI at
// "-1".
AncestryLine shifted(AncestryLine line);
std::vector<AncestryLine> shifted(std::vector<AncestryLine> lines);

ordered_json to_json(const AncestryLine& line);

} // namespace varnelo
