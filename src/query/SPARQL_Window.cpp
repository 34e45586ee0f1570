/*
 * Builds the query window and its result windows with Qt widgets, and routes each button press to
 * a handler wrapped in run_handler. Query_Engine lays out the boxes and one check box per
 * Knowledge_Bases entry, keeps them in a QueryWindow that every button's connection shares, and
 * links each button to Upload, Load, Delete, Refresh or Execute. Load and Upload write
 * query_state, which outlives any window, so a window rebuilt by Refresh runs on the same choice.
 * Execute either sends the text to an endpoint on a worker thread or runs it file by file on local
 * graphs. Results go through display_value, which lays them out by shape, and a successful update
 * opens a Yes/No window that holds the graph until answered.
 */
#include "query/SPARQL_Window.hpp"

#include "gui/Busy_Cursor.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Notices.hpp"
#include "gui/Placeholder.hpp"
#include "gui/Settings_Store.hpp"
#include "gui/Tk_Style.hpp"
#include "platform/Files.hpp"
#include "platform/Handler.hpp"
#include "platform/Text.hpp"
#include "query/SPARQL.hpp"
#include "query/Sparql_Protocol.hpp"
#include "resources/Base_Selection.hpp"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>

namespace varnelo {

namespace {

constexpr const char* query_placeholder =
    "Write your Query here(add the Prefixes here in case of querying through an endpoint, if "
    "querying a local file or files loaded within Varnelo, Prefixes will be pre-loaded in the "
    "system)...";

// Each result column's width in pixels, and the height in lines of every result table whatever its
// row count; add_table sizes the view from both.
constexpr int column_width = 455;
constexpr int table_lines = 17;

// Holds the cell texts as they came and converts only the cells the view paints, so a result of
// tens of thousands of rows opens at once and scrolls smoothly.
class ResultModel : public QAbstractTableModel {
public:
    // The rows are moved in, so the vector add_table hands over is kept without a copy; the
    // headings, not the rows, set the column count.
    ResultModel(QStringList headings, std::vector<std::vector<std::string>> rows, QObject* parent)
        : QAbstractTableModel(parent), headings_(std::move(headings)), rows_(std::move(rows)) {}

    // The table is flat: only the invisible root index has children, so a valid parent reports no
    // rows, and likewise no columns.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(headings_.size());
    }
    // Every index asks for centred text. For display, qstr converts the stored std::string only
    // when the view asks for that cell, and a cell past the end of a shorter row shows empty.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        const auto& row = rows_[static_cast<std::size_t>(index.row())];
        const auto column = static_cast<std::size_t>(index.column());
        return column < row.size() ? qstr(row[column]) : QString();
    }
    // QStringList::value gives an empty string for a section past the list's end; vertical headers
    // keep the base class numbering.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            return headings_.value(section);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QStringList headings_;
    std::vector<std::vector<std::string>> rows_;
};

// Each result and message window starts here: a top-level widget deleted when closed, so no owner
// has to keep it, with a vertical layout stacking its children at the top centre.
QWidget* result_root(int width, int height) {
    auto* root = new QWidget;
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->setWindowTitle("Varnelo");
    root->resize(width, height);
    auto* layout = new QVBoxLayout(root);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return root;
}

void add_label(QWidget* root, const QString& text) {
    auto* label = new QLabel(text, root);
    label->setObjectName("label");
    // Plain text stops a file path or answer holding markup from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(tk_font(12));
    root->layout()->addWidget(label);
    root->layout()->setAlignment(label, Qt::AlignHCenter);
}

// A list with column headings only, one selectable line, every column 455 pixels wide with its
// content centred, 17 lines high.
void add_table(QWidget* root, const QStringList& headings,
               std::vector<std::vector<std::string>> rows) {
    auto* view = new QTreeView(root);
    view->setObjectName("results");
    // The model is parented to the view, so it is deleted with the view when the window closes.
    view->setModel(new ResultModel(headings, std::move(rows), view));
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* header = view->header();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    for (int i = 0; i < headings.size(); ++i) {
        header->resizeSection(i, column_width);
    }
    // Line height is the first row's size hint, or for an empty table the font height plus 4. With
    // a 24-pixel header, 20-pixel lines and a frame width of 2, the height is 24 + 17 × 20 + 4 =
    // 368.
    const int line =
        view->model()->rowCount() > 0 ? view->sizeHintForRow(0) : view->fontMetrics().height() + 4;
    const int frame = 2 * view->frameWidth();
    view->setFixedHeight(header->sizeHint().height() + table_lines * line + frame);
    // Room for every column, the frame and a vertical scroll bar, capped 20 pixels inside the
    // window: three columns need 1365 plus frame and bar, and in the 1400-wide empty-result window
    // the cap is 1380.
    const int columns_width = static_cast<int>(headings.size()) * column_width + frame +
                              view->verticalScrollBar()->sizeHint().width();
    view->setFixedWidth(std::min(columns_width, root->width() - 20));
    auto* layout = static_cast<QVBoxLayout*>(root->layout());
    layout->addWidget(view, 0, Qt::AlignHCenter);
    // The label and the table keep to the top; what is left of the window stays empty below.
    layout->addStretch(1);
}

// Removes every "Knowledge_Bases/" in the label, so a file from that folder is titled by its own
// name; the Empty and Rows shapes use it, while a true/false answer keeps the full label.
QString shortened(const std::string& label) {
    return qstr(label).remove("Knowledge_Bases/");
}

// Opens a window with no parent, titled "Varnelo" at font size 12, and returns it so callers can
// adjust it.
QWidget* say(const QString& text) {
    return message_window(nullptr, "Varnelo", text, 12);
}

// A message that may run longer than one line of the "498x75" window: it wraps, and the window
// grows to hold it.
void explain(const QString& text) {
    QWidget* window = say(text);
    if (auto* label = window->findChild<QLabel*>("message")) {
        label->setWordWrap(true);
    }
    // totalHeightForWidth measures the layout with the wrapped label at 498 pixels; the max keeps
    // the 75-pixel height of a one-line message as the least.
    window->resize(498, std::max(75, window->layout()->totalHeightForWidth(498)));
}

// The "Yes"/"No" question after a successful update. The window keeps the updated graph until
// one of them is pressed.
void ask_to_save(std::shared_ptr<sparql::Dataset> graph, const std::filesystem::path& file) {
    auto* root = result_root(498, 75);
    // Several questions may stand open at once, one per file; this tells them apart.
    root->setWindowFilePath(qstr(file.string()));
    root->layout()->setAlignment(Qt::AlignHCenter);
    root->layout()->setSpacing(2);
    root->layout()->setContentsMargins(2, 2, 2, 2);
    add_label(root, "Graph Updated! Do you want to save the changes in the existing graph?");
    for (const char* text : {"Yes", "No"}) {
        auto* button = new QPushButton(escape_ampersands(text), root);
        button->setObjectName(QString(text).toLower());
        button->setFont(tk_font(12));
        set_button_size(button, 10);
        root->layout()->addWidget(button);
        root->layout()->setAlignment(button, Qt::AlignHCenter);
    }
    // The lambda holds a copy of the shared graph, so the updated dataset lives until this
    // connection goes, which happens when the window is deleted on close; pressing No just closes
    // and so releases it.
    QObject::connect(root->findChild<QPushButton*>("yes"), &QPushButton::clicked, root,
                     [root, graph, file] {
                         // On failure the question is closed and the reason shown before the
                         // exception is rethrown, so run_handler still receives it.
                         run_handler("Saving_Updates", [&] {
                             try {
                                 query::Saving_Updates(file, *graph);
                             } catch (const std::exception& e) {
                                 // Asking again would fail again: the question goes either way.
                                 root->close();
                                 explain("The graph was not saved, " + qstr(file.string()) +
                                         " is as it was: " + qstr(e.what()));
                                 throw;
                             }
                             // Reached only when saving returned normally.
                             root->close();
                         });
                     });
    QObject::connect(root->findChild<QPushButton*>("no"), &QPushButton::clicked, root,
                     [root] { root->close(); });
    // Sized once the label and both buttons are in, with 75 pixels as the least height.
    root->resize(498, std::max(75, root->layout()->totalHeightForWidth(498)));
    root->show();
}

// One file of a local run: its own graph, then the query's result window, or the update and its
// question whether to save.
void run_on_file(const std::filesystem::path& file, const std::string& text) {
    // Each file is loaded into its own graph, so an update to one never touches another. It is
    // shared because ask_to_save may keep it after this returns.
    auto graph = std::make_shared<sparql::Dataset>(query::load_graph(file));
    query::TextKind kind{};
    try {
        // The text is classified against this file's own prefixes, so the same text may be a query
        // for one file and wrong for another.
        kind = query::text_kind(text, graph->prefixes());
    } catch (const sparql::SyntaxError& e) {
        // Whether the text is wrong depends on the file's prefixes, so the file belongs in the
        // message.
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    switch (kind) {
    case query::TextKind::WrongFormat:
        say("Wrong Query Format!");
        return;
    case query::TextKind::Update: {
        // A failed update is written to standard error with the file and the cause; the user sees
        // only the short message.
        const auto outcome = query::update_graph(*graph, text, settings().sparql_timeout_seconds);
        if (!outcome.updated) {
            std::cerr << "update_graph: " << file.string() << ": " << outcome.error << std::endl;
            say("Failed to update Graph!");
            return;
        }
        // Nothing is written yet: the file changes only if Yes is pressed, and with several files
        // one question opens per updated file.
        ask_to_save(graph, file);
        return;
    }
    case query::TextKind::Query:
        // The file path becomes the result window's label.
        display_value(query::execute_graph(*graph, text, settings().sparql_timeout_seconds),
                      file.string());
        return;
    }
}

// The endpoint is asked on a thread of its own so that the windows keep responding; the answer
// comes back to the GUI thread, which shows it.
void run_remote(QPushButton* execute, const std::string& endpoint, const std::string& text) {
    // Checked on the GUI thread before any thread starts, so text without a query form never
    // reaches the endpoint.
    if (!query::query_form(text)) {
        say("Wrong Query Format!");
        return;
    }
    // The worker writes it and the GUI thread reads it only after the thread has finished, so no
    // lock guards it; it is shared so that it outlives this function.
    struct Outcome {
        query::DisplayValue value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    // Settings are read here and copied into the worker, which reads no settings itself.
    const int time_limit = settings().sparql_timeout_seconds;
    const auto answer_limit = settings().sparql_max_answer_bytes();
    QThread* worker = QThread::create([outcome, endpoint, text, time_limit, answer_limit] {
        try {
            outcome->value = query::execute_wrapper(endpoint, text, time_limit, answer_limit);
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    // The busy cursor and the disabled button last until the finished handler releases them; the
    // button is held through QPointer since its window may be closed meanwhile.
    auto busy = std::make_shared<BusyCursor>();
    execute->setEnabled(false);
    QObject::connect(worker, &QThread::finished, qApp,
                     [worker, outcome, busy, button = QPointer<QPushButton>(execute)]() mutable {
                         // deleteLater, since the finished signal comes from this very thread
                         // object.
                         worker->deleteLater();
                         busy.reset();
                         if (button) {
                             button->setEnabled(true);
                         }
                         // A timeout gets its own wrapped message before going on to run_handler;
                         // any other error reaches run_handler as it was thrown in the worker.
                         run_handler("execute_wrapper", [&] {
                             if (!outcome->error) {
                                 display_value(outcome->value, "");
                                 return;
                             }
                             try {
                                 // Rethrowing restores the worker's exception with its own type
                                 // here on the GUI thread.
                                 std::rethrow_exception(outcome->error);
                             } catch (const sparql::ProtocolTimeout& e) {
                                 explain(qstr(e.what()));
                                 throw;
                             }
                         });
                     });
    // Leaving the program must not pull the libraries out from under a request still running;
    // the time limit bounds the wait.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, worker, [worker] { worker->wait(); });
    worker->start();
}

QLineEdit* entry_box(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    set_background(box, Qt::white);
    // Wide enough for 50 characters of the box's font, plus 8 pixels.
    box->setFixedWidth(size_in_characters(box->font(), 50, 1).width() + 8);
    return box;
}

QTextEdit* text_box(QWidget* parent, const char* name) {
    auto* box = new QTextEdit(parent);
    box->setObjectName(name);
    box->setFont(tk_font(12));
    box->setAcceptRichText(false);
    box->setWordWrapMode(QTextOption::WordWrap);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setLineWidth(2);
    // 145 characters by 8 lines of a 12-point font, plus 8 pixels each way for the sunken frame.
    box->setFixedSize(size_in_characters(box->font(), 145, 8) + QSize(8, 8));
    return box;
}

// Puts a widget in a cell whose margins act as padding around it inside the grid.
QWidget* padded(QWidget* parent, QWidget* inner, int padx, int pady) {
    auto* cell = new QWidget(parent);
    auto* layout = new QGridLayout(cell);
    layout->setContentsMargins(padx, pady, padx, pady);
    layout->addWidget(inner);
    return cell;
}

QPushButton* button(QWidget* parent, const char* text, const char* name, int width) {
    auto* b = new QPushButton(escape_ampersands(text), parent);
    b->setObjectName(name);
    b->setFont(tk_font(12));
    set_button_size(b, width);
    return b;
}

// Wraps a folder entry at 20 characters, so a long file name stacks into several lines in the
// narrow check box column.
QString check_box_label(const std::string& entry) {
    QStringList lines;
    for (const auto& line : wrap_text(entry, 20)) {
        lines << qstr(line);
    }
    return lines.join('\n');
}

// The query window's boxes and the folder listing its check boxes stand for.
struct QueryWindow {
    QWidget* root = nullptr;
    // entries[i] is the file whose check box is boxes[i]; both come from the one listing read when
    // the window was built.
    std::vector<std::string> entries;
    std::vector<QCheckBox*> boxes;
    QLineEdit* endpoint = nullptr;
    QLineEdit* kg = nullptr;
    QTextEdit* prefixes = nullptr;
    QTextEdit* query = nullptr;
    QPushButton* execute = nullptr;

    // 1 for a ticked box and 0 otherwise, in the same order as entries.
    std::vector<int> check() const {
        std::vector<int> states;
        for (const auto* box : boxes) {
            states.push_back(box->isChecked() ? 1 : 0);
        }
        return states;
    }
};

// Query_Engine builds a new window that reads the folder and query_state afresh; this one then
// closes and is deleted with its widgets.
void Refresh(QueryWindow& w) {
    // The new window first, so the program never passes through having no window.
    Query_Engine();
    w.root->close();
}

// Removes each ticked file, then rebuilds the window so the listing matches the folder.
// query_state's loaded names are left as they were.
void Delete(QueryWindow& w) {
    const auto check = w.check();
    for (std::size_t i = 0; i < check.size(); ++i) {
        if (check[i] == 1) {
            std::filesystem::remove(query::knowledge_bases_folder / w.entries[i]);
        }
    }
    Refresh(w);
}

// The chosen file is copied into Knowledge_Bases, yet query_state keeps the path it was chosen
// from, so files_to_query returns that path, not the copy.
void Upload(QueryWindow& w) {
    const auto chosen =
        ask_open_file(w.root, "Select a File",
                      {{"RDF Files", "*.rdf*"}, {"XML Files", "*.xml*"}, {"All Files", "*.*"}});
    // A cancelled dialog gives an empty path and changes nothing.
    if (chosen.empty()) {
        return;
    }
    // The copy comes first: if it throws, the state and the window stay as they were.
    query::store_query_upload(chosen);
    auto& state = query::query_state();
    state.loaded_files.clear();
    state.uploaded_file = chosen;
    Refresh(w);
}

void Load(QueryWindow& w) {
    auto& state = query::query_state();
    // Clearing the upload and the endpoint box makes Execute run on the ticked files; this window
    // stays and is not rebuilt.
    state.uploaded_file.reset();
    w.endpoint->clear();
    w.kg->clear();
    state.loaded_files = Select(w.check(), w.entries);
    QStringList names;
    for (const auto& name : state.loaded_files) {
        names << qstr(name);
    }
    w.kg->setText(names.join(','));
    QString shown = "PREFIXES";
    w.prefixes->setPlainText(shown);
    // Each file's block shows as soon as it is read: a file that fails leaves those before it.
    for (const auto& name : state.loaded_files) {
        QStringList lines;
        for (const auto& line : query::prefix_lines(query::knowledge_bases_folder / name)) {
            lines << qstr(line);
        }
        // A blank line, the name in capitals, then the prefix lines joined by a newline and a
        // space, so every prefix line after the first starts one space in.
        shown += "\n\n" + qstr(name).toUpper() + "\n" + lines.join("\n ");
        w.prefixes->setPlainText(shown);
    }
}

void Execute(QueryWindow& w) {
    const std::string text = w.query->toPlainText().toStdString();
    const QString endpoint = w.endpoint->text().trimmed();
    // A non-empty endpoint, after trimming, wins over any loaded or uploaded file.
    if (!endpoint.isEmpty()) {
        run_remote(w.execute, endpoint.toStdString(), text);
        return;
    }
    // The box only has to be non-empty; the files themselves come from query_state, not from its
    // text.
    if (w.kg->text().isEmpty()) {
        say("No specifications given to run a query");
        return;
    }
    const auto files = query::files_to_query(query::query_state());
    // Reached when the box has text but the state names no file, such as text typed in by hand.
    if (files.empty()) {
        std::cout << "Need a KG to query" << std::endl;
        return;
    }
    // The busy cursor spans every file; a file that throws ends the loop, so the files after it
    // are not run.
    const BusyCursor busy;
    for (const auto& file : files) {
        run_on_file(file, text);
    }
}

// Each button's lambda shares the QueryWindow, so it lives as long as those connections; the root
// is their context, so they end with the window.
void connect_button(QPushButton* b, const char* name, const std::shared_ptr<QueryWindow>& w,
                    void (*handler)(QueryWindow&)) {
    QObject::connect(b, &QPushButton::clicked, w->root,
                     [name, w, handler] { run_handler(name, [&] { handler(*w); }); });
}

QLabel* grid_label(QWidget* parent, const char* text) {
    auto* label = new QLabel(text, parent);
    label->setFont(tk_font(12));
    return label;
}

} // namespace

// One top-level window per result, laid out by shape, shown and handed back to the caller.
QWidget* display_value(const query::DisplayValue& result, const std::string& label) {
    using Shape = query::DisplayValue::Shape;
    QWidget* root = nullptr;
    switch (result.shape) {
    case Shape::Empty:
        // An empty result still shows its label over an empty table headed s, p and o.
        root = result_root(1400, 400);
        add_label(root, shortened(label));
        add_table(root, {"s", "p", "o"}, {});
        break;
    case Shape::Truth: {
        root = result_root(498, 75);
        add_label(root, qstr(label));
        auto* answer = new QTextEdit(result.truth ? "True" : "False", root);
        answer->setObjectName("truth");
        answer->setAcceptRichText(false);
        root->layout()->addWidget(answer);
        break;
    }
    case Shape::Rows: {
        root = result_root(1500, 400);
        add_label(root, shortened(label));
        QStringList headings;
        // Rows have no names, so the headings count the first row's cells: a first row of three
        // cells gives headings 1, 2 and 3.
        const std::size_t cells = result.rows.empty() ? 0 : result.rows.front().size();
        for (std::size_t i = 1; i <= cells; ++i) {
            headings << QString::number(i);
        }
        add_table(root, headings, result.rows);
        break;
    }
    case Shape::Bindings: {
        root = result_root(1500, 400);
        QStringList headings;
        std::vector<std::string> names;
        // Column names and their order come from the first binding; a later binding without one of
        // them gets an empty cell, and names only later bindings hold get no column.
        for (const auto& [name, value] : result.bindings.front()) {
            headings << qstr(name);
            names.push_back(name);
        }
        std::vector<std::vector<std::string>> rows;
        rows.reserve(result.bindings.size());
        for (const auto& binding : result.bindings) {
            std::vector<std::string> row;
            for (const auto& name : names) {
                const auto it = binding.find(name);
                row.push_back(it == binding.end() ? std::string() : it->second);
            }
            rows.push_back(std::move(row));
        }
        add_table(root, headings, std::move(rows));
        break;
    }
    }
    root->show();
    return root;
}

QWidget* Query_Engine() {
    auto w = std::make_shared<QueryWindow>();
    auto* root = new QWidget;
    w->root = root;
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->setWindowTitle("Varnelo");
    root->resize(1400, 800);
    // The grid holds the top part of the window; the knowledge resources column is placed by
    // absolute positions from 1200 pixels on instead.
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    auto* title = new QLabel("Querying the KGs with SPARQL", root);
    title->setFont(tk_font(18));
    grid->addWidget(padded(root, title, 250, 8), 1, 2, 1, 18, Qt::AlignLeft);

    grid->addWidget(grid_label(root, "Enter SPARQL Endpoint URI"), 2, 1, Qt::AlignRight);
    w->endpoint = entry_box(root, "endpoint");
    grid->addWidget(w->endpoint, 2, 2, Qt::AlignLeft);
    grid->addWidget(grid_label(root, "KG to be Queried"), 3, 1, Qt::AlignRight);
    w->kg = entry_box(root, "kg");
    grid->addWidget(w->kg, 3, 2, Qt::AlignLeft);
    auto* upload = button(root, "Upload KG", "upload_kg", 8);
    grid->addWidget(upload, 3, 3, Qt::AlignLeft);

    w->prefixes = text_box(root, "prefixes");
    w->prefixes->setPlainText("PREFIXES");
    w->prefixes->setReadOnly(true);
    grid->addWidget(padded(root, w->prefixes, 5, 7), 5, 1, 1, 18);
    w->query = text_box(root, "query");
    set_placeholder(w->query, query_placeholder);
    grid->addWidget(padded(root, w->query, 5, 7), 7, 1, 1, 18);
    w->execute = button(root, "Execute Query", "execute", 10);
    grid->addWidget(w->execute, 8, 4);
    // Empty grid rows and columns take no space; the stretch keeps the cells at the top left.
    grid->setRowStretch(100, 1);
    grid->setColumnStretch(100, 1);

    panel_label(root, "Select Knowledge Resources", tk_font(12))->move(1200, 60);
    // The folder is created so that listing it works on first use; each check box sits 50 pixels
    // below the one before, from 100 down.
    std::filesystem::create_directories(query::knowledge_bases_folder);
    w->entries = list_folder(query::knowledge_bases_folder);
    for (std::size_t i = 0; i < w->entries.size(); ++i) {
        auto* box = new QCheckBox(escape_ampersands(check_box_label(w->entries[i])), root);
        box->setObjectName(QString("kb_%1").arg(i));
        box->adjustSize();
        box->move(1250, 100 + 50 * static_cast<int>(i));
        w->boxes.push_back(box);
    }
    // The buttons go under the last check box: with three entries y is 250, so Load and Delete sit
    // at 270 and Refresh at 320.
    const int y = 100 + 50 * static_cast<int>(w->entries.size());
    auto* load = button(root, "Load KG", "load_kg", 10);
    load->move(1200, y + 20);
    auto* remove = button(root, "Delete", "delete", 10);
    remove->move(1300, y + 20);
    auto* refresh = button(root, "Refresh", "refresh", 10);
    refresh->move(1250, y + 70);

    connect_button(upload, "Upload KG", w, Upload);
    connect_button(load, "Load KG", w, Load);
    connect_button(remove, "Delete", w, Delete);
    connect_button(refresh, "Refresh", w, Refresh);
    connect_button(w->execute, "Execute Query", w, Execute);

    // The query box must not take the focus by itself when the window opens: its first focus
    // would wipe the placeholder before the expert ever touched it.
    root->setFocusPolicy(Qt::ClickFocus);
    // The window itself takes the focus instead of the query box.
    root->setFocus();
    root->show();
    return root;
}

} // namespace varnelo
