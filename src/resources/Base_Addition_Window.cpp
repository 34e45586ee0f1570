#include "resources/Base_Addition_Window.hpp"

#include "gui/Busy_Cursor.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Settings_Store.hpp"
#include "gui/Tk_Style.hpp"
#include "platform/Handler.hpp"
#include "platform/Text.hpp"
#include "resources/Base_Addition.hpp"
#include "resources/Base_Creation.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <chrono>
#include <exception>
#include <malloc.h>

namespace varnelo {

namespace {

// Long enough for a large Turtle file; a converter that hangs must not freeze the window for
// good.
constexpr std::chrono::seconds converter_time_limit{120};

constexpr std::size_t label_wrap = 75;

void keep_on_top(QWidget* window, bool on_top) {
    if (window == nullptr) {
        return;
    }
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    // Changing a window's flags hides it.
    if (visible) {
        window->show();
    }
}

QString wrapped(const std::string& text) {
    QStringList lines;
    for (const auto& line : wrap_text(text, label_wrap)) {
        lines << qstr(line);
    }
    return lines.join('\n');
}

QPushButton* new_button(QWidget* root, const char* text, const char* name, int width) {
    auto* button = new QPushButton(escape_ampersands(text), root);
    button->setObjectName(name);
    button->setFont(tk_font(12));
    set_button_size(button, width);
    return button;
}

// A widget put where another stands covers it, as a second upload covers the labels and the
// "Import Files" button of the first; the covered one goes, so that it can no longer be pressed.
void place(QWidget* root, QWidget* widget, int row, int column, int span, int pady) {
    auto* grid = static_cast<QGridLayout*>(root->layout());
    if (auto* item = grid->itemAtPosition(row, column); item != nullptr && item->widget()) {
        QWidget* covered = item->widget();
        grid->removeWidget(covered);
        covered->hide();
        covered->deleteLater();
    }
    grid->addWidget(widget, row, column, 1, span, Qt::AlignCenter);
    grid->setRowMinimumHeight(row, widget->sizeHint().height() + 2 * pady);
    widget->show();
}

void place_done_button(QWidget* root, QWidget* root2) {
    auto* done = new_button(root, "Done", "done", 50);
    QObject::connect(done, &QPushButton::clicked, root, [caller = QPointer<QWidget>(root2), root] {
        run_handler("Done", [&] { Done(caller.data(), root); });
    });
    place(root, done, 24, 30, 1, 10);
}

void show_upload(QWidget* root, QWidget* root2, const std::string& chosen,
                 const std::string& target) {
    place(root, panel_label(root, wrapped("Upload Successful " + upload_stem(chosen)), tk_font(12)),
          14, 18, 36, 10);
    place(root, panel_label(root, "Please click on Import Files", tk_font(12)), 15, 18, 36, 10);
    auto* import = new_button(root, "Import Files", "import_files", 52);
    QObject::connect(import, &QPushButton::clicked, root,
                     [target, root, caller = QPointer<QWidget>(root2)] {
                         run_handler("importing", [&] { importing(target, root, caller.data()); });
                     });
    place(root, import, 17, 30, 1, 0);
}

} // namespace

QWidget* Add(QWidget* root2) {
    keep_on_top(root2, false);
    auto* root = new QWidget;
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->setWindowTitle("Varnelo");
    root->resize(620, 600);
    set_background(root, panel_grey);
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Empty grid rows and columns take no space; the stretch keeps the cells at the top left.
    grid->setRowStretch(100, 1);
    grid->setColumnStretch(100, 1);

    auto* title = panel_label(
        root, "Interface for Uploading Knowledge Resources & Clearing the Directory", tk_font(16));
    title->setContentsMargins(0, 4, 0, 4);
    place(root, title, 3, 13, 36, 4);

    const QPointer<QWidget> caller(root2);
    auto* upload = new_button(root, "Upload Files", "upload_files", 52);
    QObject::connect(upload, &QPushButton::clicked, root, [root, caller] {
        run_handler("browseFiles", [&] { browseFiles(root, caller.data()); });
    });
    place(root, upload, 8, 30, 1, 0);

    auto* clear = new_button(root, "Clear all the files loaded in Varnelo", "clear_all", 52);
    QObject::connect(clear, &QPushButton::clicked, root, [root, caller] {
        run_handler("make_empty", [&] { make_empty(root, caller.data()); });
    });
    place(root, clear, 12, 30, 1, 10);

    panel_label(root, qstr(settings().credit), tk_font(14))->move(50, 550);

    root->show();
    return root;
}

void browseFiles(QWidget* root, QWidget* root2) {
    const auto chosen = ask_open_file(root, "Select a File",
                                      {{"RDF Files", "*.rdf*"},
                                       {"OWL Files", "*.owl*"},
                                       {"TTL Files", "*.ttl*"},
                                       {"All Files", "*.*"}});
    if (chosen.empty()) {
        return;
    }
    if (is_turtle(chosen)) {
        std::string target;
        try {
            const BusyCursor busy;
            target =
                store_turtle_upload(chosen, settings().converter_command, converter_time_limit);
        } catch (const std::exception& e) {
            // In the place of the success line, so the user sees why nothing can be imported.
            place(root,
                  panel_label(root, wrapped("Upload Failed " + chosen + ": " + e.what()),
                              tk_font(12)),
                  14, 18, 36, 10);
            throw;
        }
        show_upload(root, root2, chosen, target);
        keep_on_top(root, true);
    } else {
        std::string target;
        {
            const BusyCursor busy;
            target = store_upload(chosen);
        }
        keep_on_top(root, true);
        show_upload(root, root2, chosen, target);
        keep_on_top(root, false);
    }
}

void importing(const std::string& x, QWidget* root, QWidget* root2) {
    {
        // A large ontology takes seconds to convert, during which the windows cannot respond.
        const BusyCursor busy;
        create_dictionary(x);
    }
    // The conversion of a 100 MB ontology frees most of a gigabyte that the C library would
    // otherwise keep resident for the rest of the session.
    malloc_trim(0);
    const auto shown = qstr(x).remove("Knowledge_Bases/").toStdString();
    place(root,
          panel_label(root,
                      wrapped("Knowledge Base Creation Successful of " + shown + " successful"),
                      tk_font(12, true)),
          20, 18, 36, 10);
    place(root,
          panel_label(root,
                      "Press Refresh on the Annotation Window to update the added knowledge "
                      "resources !!",
                      tk_font(12, true)),
          22, 19, 36, 10);
    place_done_button(root, root2);
}

void make_empty(QWidget* root, QWidget* root2) {
    empty_resource_folders();
    place(root, panel_label(root, "Knowledge Base Empty", tk_font(12)), 14, 18, 36, 10);
    place_done_button(root, root2);
}

void Done(QWidget* root2, QWidget* root) {
    keep_on_top(root2, true);
    root->close();
}

} // namespace varnelo
