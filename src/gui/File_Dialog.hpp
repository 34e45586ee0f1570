#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace varnelo {

struct FileFilter {
    std::string name;    // "Document File"
    std::string pattern; // "*.doc*"
};

// The open-file dialog, starting in "/". Returns the chosen path, or "" when cancelled.
// Tests replace the dialog with set_open_file_dialog so that they can choose the file.
std::string ask_open_file(QWidget* parent, const std::string& title,
                          const std::vector<FileFilter>& filters);

using OpenFileDialog = std::function<std::string(QWidget* parent, const std::string& title,
                                                 const std::vector<FileFilter>& filters)>;
// Replaces the dialog; an empty function restores the real one.
void set_open_file_dialog(OpenFileDialog dialog);

} // namespace varnelo
