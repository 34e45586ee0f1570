#pragma once

#include "hierarchy/Tree_Creation.hpp"

#include <QString>
#include <string>
#include <vector>

class QMainWindow;
class QWidget;

namespace varnelo {

// The relation table window: the relations for review, a private selection built from them, and
// the selection's download, mapping and parent exploration. Prints "Relations" with the number
// of rows first. Each call opens an independent window and returns it.
QMainWindow* Make_Table(const std::vector<RelationTriple>& relations);

// Turns parent terms into candidate words and opens the term exploration window on them.
void again(const std::vector<std::string>& parents);

// Writes the selection to a new relations CSV in Results; an empty selection writes nothing.
void downloading_new(const std::vector<RelationTriple>& selection);

// Asks for an existing relations CSV and puts the selection before its rows; a file with another
// heading gets a warning owned by `owner` and is left as it was.
void downloading_old(const std::vector<RelationTriple>& selection, QWidget* owner);

// The self-closing "info" notice.
void popup(const QString& message);

// The mapping window: a check-list of the dictionaries and, on "Create Map", the table of where
// the relations' terms stand in the ticked resources. Returns the window.
QWidget* Map_Table(const std::vector<RelationTriple>& relations);

// Draws the mapping table of the ticked dictionaries into the mapping window, in place of an
// earlier one; with nothing ticked, a warning instead.
void Map(const std::vector<int>& check, const std::vector<std::string>& users,
         const std::vector<RelationTriple>& relations, QWidget* root);

} // namespace varnelo
