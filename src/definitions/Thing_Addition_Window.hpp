#pragma once

#include "analysis/Pos_Grouping.hpp"
#include "definitions/Thing_Addition.hpp"

#include <string>
#include <vector>

class QWidget;

namespace varnelo {

// The term table of this program run, shared by every term exploration window and chooser.
TermTable& term_table();

// The term exploration window for candidate terms of one kind: `type_label` is "Classes",
// "Relations", "Instances" or "Parents", `text` the text the terms were found in. Returns when
// the window is closed.
void Thing_Definition(const std::vector<std::string>& terms, OccurrenceCounts counts,
                      const std::string& type_label, const std::string& text);

// The same window, returned as soon as it is shown.
QWidget* open_term_exploration(const std::vector<std::string>& terms, OccurrenceCounts counts,
                               const std::string& type_label, const std::string& text);

// The definition chooser for one term; opening it resets the term's entry in the term table.
QWidget* definitions_display(const std::string& term, const OccurrenceCounts& counts);

} // namespace varnelo
