/*
 * Handlers for the hierarchy and mapping menu entries. Each gets its relations from the text box
 * or from a chosen table, then hands them to Make_Table or Map_Table, which show them.
 */
#include "annotation/Entry_Points_Window.hpp"

#include "annotation/Entry_Points.hpp"
#include "gui/Busy_Cursor.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Notices.hpp"
#include "gui/Tk_Style.hpp"
#include "hierarchy/Tree_Creation_Window.hpp"

#include <QTextEdit>

namespace varnelo {

namespace {

// Callers treat an empty path as a cancelled dialog.
std::string choose_table() {
    return ask_open_file(
        nullptr, "Select a File",
        {{"Excel Files", "*.xls*"}, {"CSV Files", "*.csv*"}, {"All Files", "*.*"}});
}

} // namespace

void Hierarchy_from_Text(const QTextEdit* text_box, QWidget*, const std::vector<int>&,
                         const std::vector<std::string>&) {
    std::vector<RelationTriple> relations;
    {
        // The busy cursor covers only the tagging; its scope ends, so the cursor is restored
        // before Make_Table opens its window.
        const BusyCursor busy;
        relations = relations_from_text(text_box_content(text_box));
    }
    Make_Table(relations);
}

void Hierarchy_from_CSV_definitions() {
    const auto path = choose_table();
    if (path.empty()) {
        return;
    }
    // A table without a "Definition" column gets the notice and opens no table.
    const auto saved = saved_definitions(read_table(path));
    if (!saved) {
        info_popup("Incorrect Format!!!", 14, 1500);
        return;
    }
    std::vector<RelationTriple> relations;
    {
        const BusyCursor busy;
        relations = relations_from_definitions(*saved);
    }
    Make_Table(relations);
}

void Hierarchy_from_CSV_triples() {
    Make_Table(relation_rows(read_table(choose_table())));
}

void Map_Classes() {
    const auto path = choose_table();
    if (path.empty()) {
        return;
    }
    Map_Table(relation_rows(read_table(path)));
}

} // namespace varnelo
