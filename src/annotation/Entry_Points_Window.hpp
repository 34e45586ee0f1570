#pragma once

#include <string>
#include <vector>

class QTextEdit;
class QWidget;

namespace varnelo {

// The "Discover Hierarchy" and "Mapping" menu entries of the main window. Each opens the window
// that shows what it found.

// Relations of the text box; the ticked resources play no part.
void Hierarchy_from_Text(const QTextEdit* text_box, QWidget* main_window,
                         const std::vector<int>& check, const std::vector<std::string>& users);
// Relations of the definitions in a terms table; a table without a "Definition" column gets the
// notice "Incorrect Format!!!".
void Hierarchy_from_CSV_definitions();
// The rows of a triples table; a cancelled dialog shows an empty table.
void Hierarchy_from_CSV_triples();
// The rows of a mapping table, for concept mapping; nothing when the dialog is cancelled.
void Map_Classes();

} // namespace varnelo
