/*
 * Builds two kinds of root window over the shared term table: a term exploration window and, per
 * term, a definition chooser. The exploration window first shows a tick panel of candidate terms
 * with their counts and context balloons. "Go for exploration" swaps that for a panel of buttons,
 * one per ticked term, and each button opens a definition chooser. The chooser fetches texts from
 * the ticked sources plus synonyms, and Store writes the ticked ones to the term table. Each
 * window's state lives in a shared_ptr (Exploration or Chooser) that the connected slots copy, so
 * it lasts as long as the window's connections.
 */
#include "definitions/Thing_Addition_Window.hpp"

#include "definitions/Definition_Extraction.hpp"
#include "gui/Busy_Cursor.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Notices.hpp"
#include "gui/Settings_Store.hpp"
#include "gui/Tk_Style.hpp"
#include "platform/Handler.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <ctime>
#include <memory>

namespace varnelo {

namespace {

const QColor balloon_yellow("#fef9cd");
constexpr int balloon_width = 200;
// The balloon appears after the pointer has rested this many milliseconds; popup_ms goes with
// every "Downloaded!" notice.
constexpr int balloon_delay_ms = 1000;
constexpr int popup_ms = 1000;

// ---- shared pieces --------------------------------------------------------------------------

// Shows a balloon with a header and a body after the pointer has rested on the anchor for a
// second, and hides it when the pointer leaves or presses. Lives and dies with the anchor.
class Balloon : public QObject {
public:
    Balloon(QWidget* anchor, QString header, QString body)
        : QObject(anchor), anchor_(anchor), header_(std::move(header)), body_(std::move(body)) {
        timer_.setSingleShot(true);
        timer_.setInterval(balloon_delay_ms);
        // Single-shot, so one hover shows the balloon once; each Enter restarts the wait from
        // zero.
        connect(&timer_, &QTimer::timeout, this, &Balloon::show_balloon);
        anchor->installEventFilter(this);
    }

protected:
    // Returns false, so the anchor still gets every event and clicks reach the button; Hide also
    // hides the balloon when the anchor's panel is taken off screen.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Enter:
            timer_.start();
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
            timer_.stop();
            if (balloon_) {
                balloon_->hide();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void show_balloon() {
        // The balloon is built on first show and reused after that; the QPointer turns null if Qt
        // deletes it, and then it is built again.
        if (!balloon_) {
            // A tool-tip window owned by the anchor, so it goes when the anchor goes.
            balloon_ = new QWidget(anchor_, Qt::ToolTip | Qt::FramelessWindowHint);
            balloon_->setObjectName("balloon");
            set_background(balloon_, balloon_yellow);
            balloon_->setFixedWidth(balloon_width);
            auto* layout = new QVBoxLayout(balloon_);
            layout->setContentsMargins(4, 4, 4, 4);
            auto* header = new QLabel(header_, balloon_);
            // Plain text, so a term or context sentence with '<' or '&' shows as written instead
            // of being read as markup.
            header->setTextFormat(Qt::PlainText);
            header->setObjectName("balloon_header");
            header->setFont(tk_font(12, true));
            header->setWordWrap(true);
            auto* body = new QLabel(body_, balloon_);
            body->setTextFormat(Qt::PlainText);
            body->setObjectName("balloon_body");
            body->setFont(tk_font(12));
            body->setWordWrap(true);
            layout->addWidget(header);
            layout->addWidget(body);
            balloon_->adjustSize();
        }
        // Placed at the pointer's position at show time, offset so the cursor does not cover it.
        balloon_->move(QCursor::pos() + QPoint(12, 12));
        balloon_->show();
    }

    QWidget* anchor_;
    QString header_;
    QString body_;
    QTimer timer_;
    QPointer<QWidget> balloon_;
};

// A new root window, kept on top, gone when closed.
void make_root_window(QWidget* window, const char* name, QSize size) {
    window->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    window->setObjectName(name);
    // Closing deletes the window, which emits the destroyed signal that Thing_Definition waits
    // for.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Varnelo");
    window->resize(size);
    set_background(window, panel_grey);
}

// Used around the file dialog so that the dialog is not hidden behind a stay-on-top window.
void keep_on_top(QWidget* window, bool on_top) {
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    // Changing a window's flags hides it.
    if (visible) {
        window->show();
    }
}

// Breaks text into lines of at most about width characters by wrap_text and joins them with
// newlines, for multi-line button and checkbox labels.
QString wrapped(const std::string& text, std::size_t width) {
    QStringList lines;
    for (const auto& line : wrap_text(text, width)) {
        lines << qstr(line);
    }
    return lines.join('\n');
}

QLabel* heading(QWidget* parent, const QString& text, int point_size, bool bold = false) {
    auto* label = panel_label(parent, text, tk_font(point_size, bold));
    label->setContentsMargins(0, 4, 0, 4);
    label->adjustSize();
    return label;
}

QPushButton* text_button(QWidget* parent, const QString& text, const char* name, int width) {
    // Ampersands are escaped so they show literally instead of marking a keyboard shortcut.
    auto* button = new QPushButton(escape_ampersands(text), parent);
    button->setObjectName(name);
    button->setFont(tk_font(12));
    // The button is as tall as its text has lines: a label with two '\n' asks for three lines.
    set_button_size(button, width, static_cast<int>(text.count('\n')) + 1);
    return button;
}

// A widget with room around it, as grid padding gives.
QWidget* padded(QWidget* parent, QWidget* inner, int padx, int pady) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(padx, pady, padx, pady);
    layout->addWidget(inner);
    return holder;
}

QGridLayout* tight_grid(QWidget* parent) {
    auto* grid = new QGridLayout(parent);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Empty grid rows and columns take no space; the stretch keeps the cells at the top left.
    grid->setRowStretch(1000, 1);
    grid->setColumnStretch(1000, 1);
    return grid;
}

// ---- the term exploration window ----------------------------------------------------------

struct ShownTerm {
    // The term, its occurrence count and a sentence of the text that uses it, shown in its
    // balloon.
    std::string term;
    std::size_t count = 0;
    std::string context;
    // Null until choice_panel creates the checkbox; go_for_exploration reads its ticked state.
    QCheckBox* box = nullptr;
};

struct Exploration {
    QMainWindow* window = nullptr;
    QScrollArea* canvas = nullptr;
    std::string type_label;
    OccurrenceCounts counts;
    std::vector<ShownTerm> shown;
};

constexpr std::string_view go_for_exploration_help =
    "Click the checkboxes for the terms you would like to explore. Hover on the \U0001F6C8 icon "
    "to check the context in which he term has been used in the text.";

// When no singular form is found, the label is used unchanged.
std::string singular_label(const std::string& type_label) {
    return nlp::singular_noun(type_label).value_or(type_label);
}

void show_on_canvas(Exploration& e, QWidget* panel) {
    // The previous panel holds the button whose click brought us here: it goes once the click
    // is over.
    if (QWidget* previous = e.canvas->takeWidget()) {
        previous->deleteLater();
    }
    // The scroll region follows the panel's bounding box.
    panel->adjustSize();
    // The scroll area does not resize its widget, so the panel keeps the size adjustSize gave it.
    e.canvas->setWidget(panel);
}

void download_new(Exploration&) {
    // The notice appears only when the download reports success.
    if (download_to_new_csv(term_table(), "Results", std::time(nullptr))) {
        info_popup("Downloaded!", 12, popup_ms);
    }
}

void download_existing(Exploration& e) {
    // Nothing happens when the term table has no rows to write.
    if (gather_rows(term_table()).empty()) {
        return;
    }
    // Stay-on-top is turned off while the dialog is open and restored before the cancel check, so
    // it comes back either way.
    keep_on_top(e.window, false);
    const auto chosen =
        ask_open_file(e.window, "Select a File", {{"CSV Files", "*.csv*"}, {"All Files", "*.*"}});
    keep_on_top(e.window, true);
    // An empty path means the dialog was cancelled.
    if (chosen.empty()) {
        return;
    }
    if (download_to_existing_csv(term_table(), chosen)) {
        info_popup("Downloaded!", 12, popup_ms);
    }
}

void add_download_menu(const std::shared_ptr<Exploration>& e) {
    QMenu* menu = e->window->menuBar()->addMenu("Download");
    menu->setObjectName("download_menu");
    menu->setFont(tk_font(13));
    e->window->menuBar()->setFont(tk_font(13));
    // The entry helper only runs while this function does; each connected lambda copies the
    // shared_ptr, so the Exploration lives as long as the actions do.
    const auto entry = [&](const char* label, const char* name, auto handler) {
        QAction* action = menu->addAction(escape_ampersands(label));
        action->setObjectName(name);
        action->setFont(tk_font(13));
        QObject::connect(action, &QAction::triggered, e->window,
                         [e, label, handler] { run_handler(label, [&] { handler(*e); }); });
    };
    entry("Download to New CSV", "download_new", download_new);
    entry("Download to Existing CSV", "download_existing", download_existing);
    // Exit empties the term table before closing, so meanings stored during this exploration are
    // dropped.
    entry("Exit", "exit", [](Exploration& x) {
        empty_term_table(term_table());
        x.window->close();
    });
}

void go_for_exploration(const std::shared_ptr<Exploration>& e) {
    add_download_menu(e);
    auto* panel = new QWidget;
    panel->setObjectName("explore_panel");
    set_background(panel, panel_grey);
    auto* grid = tight_grid(panel);
    grid->addWidget(heading(panel, qstr(e->type_label + " (No. of occurences)"), 15), 0, 0);
    grid->addWidget(
        heading(panel, qstr("Click any " + singular_label(e->type_label) + " for its meaning"), 12),
        1, 0);
    // Terms fill rows 3 to 24 of column 10, then continue at row 3 of the next column. With 23
    // ticked terms, 22 fill column 10 and the 23rd lands at row 3 of column 11. The headings sit
    // in rows 0 and 1 of column 0.
    int row = 2;
    int column = 10;
    for (const auto& shown : e->shown) {
        // Only terms whose checkbox in the tick panel was ticked get a button.
        if (!shown.box->isChecked()) {
            continue;
        }
        if (row < 24) {
            ++row;
        } else {
            row = 3;
            ++column;
        }
        const QString text =
            wrapped(shown.term, 32) + qstr(" (" + std::to_string(shown.count) + ")");
        auto* button = text_button(panel, text, ("explore:" + shown.term).c_str(), 25);
        new Balloon(button, qstr(shown.term), qstr(shown.context));
        const OccurrenceCounts& counts = e->counts;
        // Capturing counts by copy gives each button its own OccurrenceCounts, independent of this
        // function's reference.
        QObject::connect(button, &QPushButton::clicked, panel, [term = shown.term, counts] {
            run_handler("definitions_display", [&] { definitions_display(term, counts); });
        });
        grid->addWidget(button, row, column);
    }
    // The tick panel is replaced here; it is deleted later, with its checkboxes.
    show_on_canvas(*e, panel);
}

QWidget* choice_panel(const std::shared_ptr<Exploration>& e) {
    auto* panel = new QWidget;
    panel->setObjectName("choice_panel");
    set_background(panel, panel_grey);
    auto* grid = tight_grid(panel);
    grid->addWidget(heading(panel, qstr(e->type_label + " (No. of occurences)"), 15), 0, 0, 1, 2);
    grid->addWidget(heading(panel, "Tick the suggestions you want to explore", 12), 1, 0, 1, 2);
    // Each term takes two cells: the info button, right-aligned, and the checkbox beside it. Rows
    // 2 to 25 hold 24 terms per column pair. The 25th term moves to row 2 of columns 2 and 3.
    int row = 2;
    int column = 0;
    for (auto& shown : e->shown) {
        auto* info = new QPushButton(QString::fromUtf8("\U0001F6C8"), panel);
        info->setObjectName(qstr("info:" + shown.term));
        info->setFont(tk_font(12));
        info->setFlat(true);
        set_button_size(info, 1);
        new Balloon(info, qstr(shown.term), qstr(shown.context));
        grid->addWidget(info, row, column, Qt::AlignRight);

        // The checkbox is kept in the ShownTerm, so go_for_exploration can read which terms were
        // ticked.
        shown.box = new QCheckBox(
            escape_ampersands(qstr(shown.term + "(" + std::to_string(shown.count) + ")")), panel);
        shown.box->setObjectName(qstr("term:" + shown.term));
        shown.box->setFont(tk_font(12));
        grid->addWidget(shown.box, row, column + 1, Qt::AlignLeft);
        if (++row > 25) {
            row = 2;
            column += 2;
        }
    }
    auto* go = text_button(panel, "Go for exploration", "go_for_exploration", 25);
    new Balloon(go, "info", qstr(go_for_exploration_help));
    QObject::connect(go, &QPushButton::clicked, panel,
                     [e] { run_handler("Go for exploration", [&] { go_for_exploration(e); }); });
    // With one partly filled column pair, the Go button goes to row 0 in columns 2 and 3, padded
    // 20 px left and right. Otherwise it starts at column - 1. For example, 30 terms leave column
    // at 2, so the button spans columns 1 and 2.
    if (column == 0) {
        grid->addWidget(padded(panel, go, 20, 4), 0, 2, 1, 2);
    } else {
        grid->addWidget(padded(panel, go, 0, 4), 0, column - 1, 1, 2);
    }
    return panel;
}

// ---- the definition chooser ---------------------------------------------------------------

struct Resource {
    const char* label;
    DefinitionSource source;
};

// The order here is the order of the chooser's resource checkboxes; fetching follows
// definition_sources_in_query_order instead.
constexpr std::array<Resource, 7> resources{{
    {"Wikitionary", DefinitionSource::wiktionary},
    {"Wikipedia", DefinitionSource::wikipedia},
    {"Wordnet", DefinitionSource::wordnet},
    {"Merriam-Webster Dictionary", DefinitionSource::merriam_webster},
    {"MeSH", DefinitionSource::mesh},
    {"Free Dictionary", DefinitionSource::free_dictionary},
    {"Cambridge Dictionary", DefinitionSource::cambridge},
}};

// A source not in the table gets an empty label.
const char* label_of(DefinitionSource source) {
    for (const auto& r : resources) {
        if (r.source == source) {
            return r.label;
        }
    }
    return "";
}

// offered[i] pairs with definition_boxes[i], and synonyms[i] with synonym_boxes[i]; store relies
// on these index pairs.
struct Chooser {
    QWidget* window = nullptr;
    QGridLayout* grid = nullptr;
    std::string term;
    std::vector<std::pair<DefinitionSource, QCheckBox*>> resource_boxes;
    // What the latest "Show Descriptions" placed, and what Store works on.
    std::vector<QPointer<QWidget>> placed;
    std::vector<std::string> offered;
    std::vector<QCheckBox*> definition_boxes;
    std::vector<std::string> synonyms;
    std::vector<QCheckBox*> synonym_boxes;
};

void place(Chooser& c, QWidget* widget, int row, int column, int row_span, int column_span,
           Qt::Alignment alignment = {}) {
    // Each placed widget is recorded, so the next Show Descriptions can remove it.
    c.grid->addWidget(widget, row, column, row_span, column_span, alignment);
    c.placed.emplace_back(widget);
}

void clear_descriptions(Chooser& c) {
    for (const auto& widget : c.placed) {
        // A QPointer to a widget already deleted gives null, and deleting null does nothing.
        delete widget.data();
    }
    c.placed.clear();
    c.offered.clear();
    c.definition_boxes.clear();
    c.synonyms.clear();
    c.synonym_boxes.clear();
}

// The failing source and why, on one line; the whole message is the line's tooltip.
void show_failure(Chooser& c, const QString& message) {
    // Elided to at most 420 px, in row 11 below the resource list (rows 3 to 9) and the Show
    // button (row 10).
    auto* line = panel_label(c.window, message, tk_font(12));
    line->setObjectName("failure");
    line->setStyleSheet("color: #b00000");
    line->setToolTip(message);
    constexpr int widest = 420;
    line->setText(QFontMetrics(line->font()).elidedText(message, Qt::ElideRight, widest));
    line->adjustSize();
    place(c, line, 11, 0, 1, 16, Qt::AlignLeft);
}

QWidget* definitions_panel(Chooser& c) {
    auto* canvas = new QScrollArea;
    canvas->setObjectName("definitions_panel");
    // The definition list scrolls inside a fixed 900 by 500 area. Each text is wrapped at 220
    // characters.
    canvas->setFixedSize(900, 500);
    canvas->setWidgetResizable(false);
    auto* inner = new QWidget;
    inner->setObjectName("definitions");
    set_background(inner, panel_grey);
    auto* grid = tight_grid(inner);
    for (std::size_t i = 0; i < c.offered.size(); ++i) {
        auto* box = new QCheckBox(escape_ampersands(wrapped(c.offered[i], 220)), inner);
        box->setObjectName(qstr("definition_" + std::to_string(i)));
        box->setFont(tk_font(12));
        // Row i holds offered[i], so the box index matches the text index.
        grid->addWidget(box, static_cast<int>(i), 0, Qt::AlignLeft);
        c.definition_boxes.push_back(box);
    }
    inner->adjustSize();
    canvas->setWidget(inner);
    return padded(c.window, canvas, 20, 20);
}

void store(Chooser& c) {
    std::vector<std::string> definitions;
    for (std::size_t i = 0; i < c.definition_boxes.size(); ++i) {
        if (c.definition_boxes[i]->isChecked()) {
            definitions.push_back(c.offered[i]);
        }
    }
    std::vector<std::string> synonyms;
    for (std::size_t i = 0; i < c.synonym_boxes.size(); ++i) {
        if (c.synonym_boxes[i]->isChecked()) {
            synonyms.push_back(c.synonyms[i]);
        }
    }
    // After storing, closing the chooser deletes it, because of WA_DeleteOnClose.
    store_meaning(term_table(), c.term, definitions, synonyms);
    c.window->close();
}

void show_descriptions(const std::shared_ptr<Chooser>& c) {
    std::vector<DefinitionSource> ticked;
    for (const auto& [source, box] : c->resource_boxes) {
        if (box->isChecked()) {
            ticked.push_back(source);
        }
    }
    // With no source ticked, the earlier descriptions stay as they were.
    if (ticked.empty()) {
        return;
    }
    // Cleared before fetching, so the vectors filled below start empty and their indices stay in
    // step.
    clear_descriptions(*c);
    std::vector<std::string> fetched;
    {
        // The busy cursor lasts only while the sources are queried.
        const BusyCursor busy;
        for (const auto source : definition_sources_in_query_order) {
            if (std::find(ticked.begin(), ticked.end(), source) == ticked.end()) {
                continue;
            }
            try {
                auto texts = offered_definitions(source, c->term, settings());
                fetched.insert(fetched.end(), texts.begin(), texts.end());
            } catch (const std::exception& error) {
                const std::string message = std::string(label_of(source)) + ": " + error.what();
                place(*c, definitions_panel(*c), 0, 16, 20, 8);
                show_failure(*c, qstr(message));
                throw std::runtime_error(message);
            }
        }
    }
    // "Save without meaning" is always the first entry; ticking it stores that text as a
    // definition.
    c->offered.push_back("Save without meaning");
    for (auto& text : fetched) {
        // Empty texts get no checkbox.
        if (!text.empty()) {
            c->offered.push_back(std::move(text));
        }
    }
    for (auto& name : get_synonyms(c->term)) {
        // Repeated synonyms are kept once: a list giving a, b, a yields a, b.
        if (std::find(c->synonyms.begin(), c->synonyms.end(), name) == c->synonyms.end()) {
            c->synonyms.push_back(std::move(name));
        }
    }
    place(*c, definitions_panel(*c), 0, 16, 20, 8);

    auto* synonyms_heading = panel_label(c->window, "Tick mark the synonyms to save", tk_font(12));
    synonyms_heading->setContentsMargins(0, 4, 0, 4);
    synonyms_heading->adjustSize();
    // Column 150 puts the synonyms right of everything else; the empty columns between take no
    // space in a tight grid.
    place(*c, synonyms_heading, 0, 150, 1, 1, Qt::AlignLeft);
    for (std::size_t i = 0; i < c->synonyms.size(); ++i) {
        auto* box = new QCheckBox(escape_ampersands(qstr(c->synonyms[i])), c->window);
        box->setObjectName(qstr("synonym_" + c->synonyms[i]));
        box->setFont(tk_font(12));
        place(*c, box, static_cast<int>(i) + 1, 150, 1, 1, Qt::AlignLeft);
        c->synonym_boxes.push_back(box);
    }

    auto* store_button = text_button(c->window, "Store", "store", 10);
    QObject::connect(store_button, &QPushButton::clicked, c->window,
                     [c] { run_handler("Store", [&] { store(*c); }); });
    place(*c, store_button, 21, 19, 1, 1, Qt::AlignRight);
    auto* exit_button = text_button(c->window, "Exit", "exit", 10);
    QObject::connect(exit_button, &QPushButton::clicked, c->window,
                     [c] { run_handler("Exit", [&] { c->window->close(); }); });
    place(*c, exit_button, 21, 20, 1, 1, Qt::AlignLeft);
}

} // namespace

TermTable& term_table() {
    // A function-local static, built on the first call and shared for the rest of the run.
    static TermTable table;
    return table;
}

QWidget* open_term_exploration(const std::vector<std::string>& terms, OccurrenceCounts counts,
                               const std::string& type_label, const std::string& text) {
    auto e = std::make_shared<Exploration>();
    e->type_label = type_label;
    e->counts = std::move(counts);
    for (const auto& term : order_terms(terms, e->counts)) {
        const std::size_t count = e->counts.at(term);
        auto context = context_sentence(text, term);
        // Terms with a zero count or no context sentence in the text are left out; the rest keep
        // the order order_terms gives.
        if (count != 0 && context) {
            e->shown.push_back({term, count, std::move(*context), nullptr});
        }
    }

    e->window = new QMainWindow;
    make_root_window(e->window, "term_exploration", {1200, 800});
    e->canvas = new QScrollArea(e->window);
    e->canvas->setObjectName("canvas");
    e->canvas->setWidgetResizable(false);
    set_background(e->canvas, panel_grey);
    e->window->setCentralWidget(e->canvas);
    // The tick panel is built only after shown is filled, since it makes one row per shown term.
    show_on_canvas(*e, choice_panel(e));
    e->window->show();
    return e->window;
}

void Thing_Definition(const std::vector<std::string>& terms, OccurrenceCounts counts,
                      const std::string& type_label, const std::string& text) {
    // The QPointer turns null if the window is already gone, so exec is skipped instead of waiting
    // for a destroyed signal that will never come.
    const QPointer<QWidget> window =
        open_term_exploration(terms, std::move(counts), type_label, text);
    QEventLoop loop;
    // The nested loop ends when the window is destroyed, which closing it causes.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (window) {
        loop.exec();
    }
}

QWidget* definitions_display(const std::string& term, const OccurrenceCounts& counts) {
    // The term's entry is reset before the chooser opens, so a chooser closed without Store leaves
    // it reset.
    open_entry(term_table(), term, counts);
    auto c = std::make_shared<Chooser>();
    c->term = term;
    c->window = new QWidget;
    make_root_window(c->window, "definition_chooser", {1400, 800});
    c->grid = tight_grid(c->window);

    c->grid->addWidget(
        heading(c->window, qstr(term + " (" + count_text(term, counts) + ")"), 15, true), 0, 0, 1,
        16);
    c->grid->addWidget(heading(c->window, "Tick mark the resources to use", 12), 1, 0, 1, 16);
    // The seven resource checkboxes fill rows 3 to 9, leaving row 10 for the Show Descriptions
    // button.
    int row = 3;
    for (const auto& resource : resources) {
        auto* box = new QCheckBox(escape_ampersands(resource.label), c->window);
        box->setObjectName(qstr("resource_" + std::string(source_key(resource.source))));
        box->setFont(tk_font(12));
        c->grid->addWidget(box, row++, 0, Qt::AlignLeft);
        c->resource_boxes.emplace_back(resource.source, box);
    }
    auto* show = text_button(c->window, "Show Descriptions", "show_descriptions", 20);
    QObject::connect(show, &QPushButton::clicked, c->window,
                     [c] { run_handler("Show Descriptions", [&] { show_descriptions(c); }); });
    c->grid->addWidget(show, 10, 0, Qt::AlignLeft);
    c->window->show();
    return c->window;
}

} // namespace varnelo
