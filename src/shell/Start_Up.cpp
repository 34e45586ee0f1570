/*
 * Prepares the program's start: it creates the working folders, reports missing language data, and
 * builds the welcome window whose button hands over to the main window. The welcome window is a
 * parentless widget that deletes itself when closed. Its button runs open_annotator through
 * run_handler, which opens the main window before closing the welcome one. The description is set
 * as plain text and then centred paragraph by paragraph.
 */
#include "shell/Start_Up.hpp"

#include "gui/Settings_Store.hpp"
#include "gui/Tk_Style.hpp"
#include "platform/Files.hpp"
#include "platform/Handler.hpp"
#include "platform/nlp/Language_Data.hpp"
#include "shell/GUI_functions.hpp"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace varnelo {

namespace {

// Begins with a line break and ends without one; item 3 has no leading space.
const char* const description =
    "\n"
    "Varnelo is a platform designed to support ontology development by automating selected "
    "steps of the methodology while keeping human expertise central to the process. Since "
    "ontology development is an inherently intellectual task, Varnelo does not replace the "
    "ontology developer; rather, it provides suggestions that must be validated and refined by "
    "the human expert. The system uses NLP techniques, particularly linguistic pattern "
    "matching, to identify and structure knowledge components. A domain can be modeled "
    "flexibly, based on the user\u2019s needs and perspectives, with Varnelo ensuring that "
    "human decision-making remains at the core. \n"
    "\n"
    " Varnelo broadly serves the following purposes:\n"
    " 1. Extract terms as classes (entity types), relations between entities (associative "
    "relationships), and instances (named entities)\n"
    " 2. Extraction of term definitions from various sources \n"
    "3. Identify genus\u2013species and whole\u2013part relations between classes\n"
    " 4. Perform concept mapping to existing ontologies\n"
    " 5. Provide an interface for querying and updating ontologies using SPARQL";

} // namespace

// create_directories does nothing for a folder that already exists, so repeated starts only add
// what is missing; a folder that cannot be created throws std::filesystem::filesystem_error.
void ensure_working_folders(const std::filesystem::path& root) {
    for (const auto& folder : {dictionaries_folder, knowledge_bases_folder, results_folder}) {
        std::filesystem::create_directories(root / folder);
    }
}

// The same list is both printed and tested, so a true result means nothing was written to err.
bool check_language_data(std::ostream& err) {
    const auto missing = missing_language_data(default_language_data());
    for (const auto& line : missing) {
        err << line << '\n';
    }
    return missing.empty();
}

QWidget* welcome_window() {
    auto* window = new QWidget;
    // With this attribute, the close() in open_annotator also frees the window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Varnelo");
    window->resize(1000, 600);
    set_background(window, panel_grey);

    panel_label(window, "Varnelo: An assistive tool for vocabulary development", tk_font(20))
        ->move(170, 20);

    auto* box = new QTextEdit(window);
    box->setObjectName("description");
    box->setFont(tk_font(15, false, true));
    set_background(box, QColor("#f7f7f7")); // gray97
    box->setWordWrapMode(QTextOption::WordWrap);
    // Sized to hold 95 by 17 characters in the box's own italic font, plus 8 pixels in each
    // direction.
    box->setFixedSize(size_in_characters(box->font(), 95, 17) + QSize(8, 8));
    box->setPlainText(QString::fromUtf8(description));
    // Selecting the whole document and merging a centred block format centres every paragraph,
    // including the blank ones the description starts with; the format is applied after
    // setPlainText because setting the text replaces the blocks.
    QTextCursor all(box->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    box->setReadOnly(true);
    box->move(15, 80);

    auto* start = new QPushButton("Get Started!", window);
    start->setFont(tk_font(14, true));
    set_button_size(start, 20);
    start->move(400, 470);
    // The window is the context object of the connection, so the slot is dropped when the window
    // is destroyed and the captured raw pointer is not used after that.
    QObject::connect(start, &QPushButton::clicked, window, [window] {
        run_handler("open_annotator", [window] { open_annotator(window); });
    });

    // The credit comes from the installed settings, so use_settings must have run before this
    // window is built.
    panel_label(window, qstr(settings().credit), tk_font(14))->move(300, 550);

    window->show();
    return window;
}

void open_annotator(QWidget* welcome) {
    // The main window opens before the welcome window goes, so the program never has no window.
    Annotator_window();
    welcome->close();
}

} // namespace varnelo
