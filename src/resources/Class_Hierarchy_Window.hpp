#pragma once

#include "resources/Class_Hierarchy.hpp"

#include <iostream>
#include <vector>

class QWidget;

namespace varnelo {

// The "Named-Entity Types" window: every line's chain of ancestors once, the things of one
// nearest ancestor side by side under it. Heads are matched by label text, so two types that
// share a label share one item. Takes lines in the shifted form; returns the window.
QWidget* nested_nested_treeview(const std::vector<AncestryLine>& lines);

// One line's chain down to the thing, with the thing's subclasses under it. Takes a line in the
// shifted form, which is written to `diagnostics`; returns the window.
QWidget* nested_treeview(const AncestryLine& line, std::ostream& diagnostics = std::cout);

} // namespace varnelo
