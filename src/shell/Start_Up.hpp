#pragma once

#include <filesystem>
#include <ostream>

class QWidget;

namespace varnelo {

// Creates whichever of Dictionaries, Knowledge_Bases and Results is missing under `root`.
void ensure_working_folders(const std::filesystem::path& root = ".");

// Writes one line per missing piece of language data to `err`, naming what to install.
// Returns whether everything is present; the program starts either way.
bool check_language_data(std::ostream& err);

// The welcome window, shown; "Get Started!" replaces it with the main window.
QWidget* welcome_window();

// "Get Started!": destroys the welcome window and opens the main window.
void open_annotator(QWidget* welcome);

} // namespace varnelo
