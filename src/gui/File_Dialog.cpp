/*
 * Shows Qt's open-file dialog, or calls the function stored by set_open_file_dialog in its place.
 */
#include "gui/File_Dialog.hpp"

#include <QFileDialog>
#include <QStringList>

namespace varnelo {

namespace {

OpenFileDialog& replacement() {
    static OpenFileDialog dialog;
    return dialog;
}

} // namespace

std::string ask_open_file(QWidget* parent, const std::string& title,
                          const std::vector<FileFilter>& filters) {
    if (replacement()) {
        return replacement()(parent, title, filters);
    }
    // Each filter takes Qt's "name (pattern)" form, joined by ";;": {"Document File", "*.doc*"}
    // gives "Document File (*.doc*)". QFileDialog returns an empty string on cancel.
    QStringList parts;
    for (const auto& f : filters) {
        parts << QString::fromStdString(f.name + " (" + f.pattern + ")");
    }
    return QFileDialog::getOpenFileName(parent, QString::fromStdString(title), "/",
                                        parts.join(";;"))
        .toStdString();
}

void set_open_file_dialog(OpenFileDialog dialog) {
    replacement() = std::move(dialog);
}

} // namespace varnelo
