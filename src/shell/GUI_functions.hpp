#pragma once

#include <QString>
#include <map>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QMainWindow;
class QPushButton;
class QTextEdit;

namespace varnelo {

inline constexpr const char* text_box_placeholder =
    "Enter the text corpus to be annotated or upload a document...";

// The main window and what its handlers work on. The window owns it: it lives exactly as long as
// the window.
struct MainWindow {
    QMainWindow* window = nullptr;
    QTextEdit* text_box = nullptr;
    // ResourceCheckList: entry names of Dictionaries in file-system order, one box each.
    std::vector<std::string> users;
    std::vector<QCheckBox*> boxes;
    QPushButton* add_new = nullptr;
    QPushButton* delete_button = nullptr;
    QPushButton* refresh = nullptr;
    QPushButton* upload_text = nullptr;
    QPushButton* clear = nullptr;
    // Menu entries by their label, for the operations that connect to them.
    std::map<QString, QAction*> menu_entries;

    // The tick states, 0 or 1, parallel to `users`.
    std::vector<int> check() const;
};

// Builds and shows a new main window listing the Dictionaries folder of the working directory.
MainWindow* Annotator_window();

// Removes the ticked dictionary files, then rebuilds the window; returns the new one.
MainWindow* Delete(MainWindow& main);

// Destroys the main window and builds a fresh one: no ticks, the placeholder, no results.
MainWindow* Restart(MainWindow& main);

} // namespace varnelo
