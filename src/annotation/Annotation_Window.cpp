/*
 * Builds the Qt side of annotating and exploring text. annotate reads the text box, matches it
 * against the chosen bases through annotation_run and keeps the result in a shared RunData. It
 * then rewrites the text box with links and fills fixed cells of the main window's grid: the
 * matched-things listing in row 13 and four buttons in row 15, whose handlers capture the shared
 * pointer so the run outlives the call. Every placement clears its cell first, so a new run's
 * widgets replace the earlier run's. The explore entries and buttons open separate windows that
 * delete themselves when closed.
 */
#include "annotation/Annotation_Window.hpp"

#include "annotation/Annotation.hpp"
#include "definitions/Thing_Addition_Window.hpp"
#include "gui/Browser.hpp"
#include "gui/Busy_Cursor.hpp"
#include "gui/HyperlinkManager.hpp"
#include "gui/Notices.hpp"
#include "gui/Tk_Style.hpp"
#include "platform/Handler.hpp"
#include "resources/Class_Hierarchy_Window.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace varnelo {

namespace {

// One run's results; the buttons of the run share them for as long as any of them lives.
struct RunData {
    AnnotationRun run;
    SelectedBases selected;
    // A QPointer reads as null once the main window is destroyed, so a coverage window opened
    // after that gets no parent instead of a dangling one.
    QPointer<QMainWindow> root;
};

// Requires root to have a central widget; a central widget with no layout, or with a layout other
// than a grid, throws instead of placing anything.
QGridLayout* main_grid(QMainWindow* root) {
    auto* grid = qobject_cast<QGridLayout*>(root->centralWidget()->layout());
    if (grid == nullptr) {
        throw std::runtime_error("the main window has no grid for the annotation results");
    }
    return grid;
}

// A new run's widgets take the cells of the earlier run's, which go.
void clear_cell(QGridLayout* grid, int row, int column) {
    // Only cells holding a widget are cleared. deleteLater defers destruction to the event loop,
    // so a widget still handling an event is not destroyed under it.
    if (auto* item = grid->itemAtPosition(row, column); item != nullptr && item->widget()) {
        auto* old = item->widget();
        grid->removeWidget(old);
        old->deleteLater();
    }
}

// The maximum width follows from the character count, e.g. 130 characters of the font plus 8
// pixels, but the Ignored horizontal policy lets the layout shrink it, while the height stays
// fixed at `lines` lines.
QTextEdit* listing_area(QWidget* parent, const char* name, int characters, int lines) {
    auto* area = new QTextEdit(parent);
    area->setObjectName(name);
    area->setFont(tk_font(14));
    area->setAcceptRichText(false);
    area->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    area->setLineWidth(2);
    area->setLineWrapMode(QTextEdit::WidgetWidth);
    area->setWordWrapMode(QTextOption::WordWrap);
    // As wide as its characters where the window allows; the window keeps its own size.
    const QSize size = size_in_characters(area->font(), characters, lines) + QSize(8, 8);
    area->setMaximumWidth(size.width());
    area->setFixedHeight(size.height());
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return area;
}

// Clearing the cell first keeps repeated runs from stacking buttons in the same grid position.
QPushButton* grid_button(QGridLayout* grid, QWidget* parent, const char* name, const char* text,
                         int row, int column) {
    clear_cell(grid, row, column);
    auto* button = new QPushButton(escape_ampersands(text), parent);
    button->setObjectName(name);
    button->setFont(tk_font(12));
    set_button_size(button, 25);
    grid->addWidget(button, row, column);
    return button;
}

// Filled, read-only and scrolled back to its first line, as the user starts reading there.
void show_from_the_top(QTextEdit* area) {
    area->setReadOnly(true);
    area->moveCursor(QTextCursor::Start);
}

// The URI is captured by value, so the link keeps working after the run's strings are gone.
std::function<void()> opens(const std::string& uri) {
    return [uri] {
        open_in_browser(uri);
    };
}

// Runs without a URI go in as plain text and runs with one as links that open it in the browser.
// The cursor is moved to the start only after the batch scope closes.
void rebuild_text_box(QTextEdit* textBox, const std::vector<TextRun>& runs) {
    textBox->clear();
    {
        const TextBatch batch(textBox);
        auto* links = new HyperlinkManager(textBox);
        for (const auto& run : runs) {
            if (run.uri.empty()) {
                insert_plain(textBox, qstr(run.text));
            } else {
                links->insert_link(qstr(run.text), opens(run.uri));
            }
        }
    }
    textBox->moveCursor(QTextCursor::Start);
}

// The listing takes row 13, column 1, spanning two rows and four columns, with 6 extra pixels
// above and below. Each All_Match key becomes a link followed by its prefix label in parentheses;
// the std::next check puts ", " only between entries, e.g. keys A and B give "A(x), B(y)".
void place_matched_things(QGridLayout* grid, QWidget* parent, const RunData& data) {
    clear_cell(grid, 13, 1);
    auto* cell = new QWidget(parent);
    auto* padding = new QGridLayout(cell);
    padding->setContentsMargins(5, 5 + 6, 5, 5 + 6);
    auto* box = listing_area(cell, "matched_things", 130, 8);
    padding->addWidget(box);
    grid->addWidget(cell, 13, 1, 2, 4);

    {
        const TextBatch batch(box);
        insert_plain(box, "All Matched Things\n");
        auto* links = new HyperlinkManager(box);
        const auto& all = data.run.analysis.All_Match;
        for (auto it = all.begin(); it != all.end(); ++it) {
            links->insert_link(qstr(it->first), opens(it->second.uri));
            insert_plain(box, "(" + qstr(prefix_label(it->second.uri, data.selected.prefix)) + ")");
            if (std::next(it) != all.end()) {
                insert_plain(box, ", ");
            }
        }
    }
    show_from_the_top(box);
}

// A child of the main window marked Qt::Window, so it opens as its own window. It shows one
// plain-text label per coverage line, so markup characters in names are shown as written. The
// trailing stretch keeps the labels at the top.
QWidget* coverage_window(const RunData& data) {
    auto* window = new QWidget(data.root, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("KG Coverage");
    window->resize(800, 200);
    auto* stack = new QVBoxLayout(window);
    for (const auto& text : coverage_texts(data.run.coverage, data.run.word_count)) {
        auto* label = new QLabel(qstr(text), window);
        label->setTextFormat(Qt::PlainText);
        label->setFont(tk_font(12));
        stack->addWidget(label);
    }
    stack->addStretch(1);
    window->show();
    return window;
}

// A character count of 0 leaves the button at its default size. Clicking closes the window, which
// the windows built here delete on close.
QPushButton* exit_button(QWidget* window, int characters, int point_size) {
    auto* exit = new QPushButton("Exit", window);
    exit->setObjectName("exit");
    exit->setFont(tk_font(point_size));
    if (characters > 0) {
        set_button_size(exit, characters);
    }
    QObject::connect(exit, &QPushButton::clicked, window, [window] { window->close(); });
    return exit;
}

// Has no parent, so the window lives independently of the main window until it is closed.
QWidget* white_window(const char* title, int width, int height) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->resize(width, height);
    set_background(window, Qt::white);
    return window;
}

// Partial matches are searched only when this button is clicked, under a busy cursor, and the
// search time goes to stdout. Each unmatched word gets one line, "word: " followed by its matched
// things as links separated by ", ". The exit button is placed at a fixed position, not through
// the grid.
QWidget* partial_matches_window(const RunData& data) {
    BusyCursor busy;
    const auto start = std::chrono::steady_clock::now();
    const auto matches =
        partial_new(data.run.analysis.Unmatched, data.selected.base, data.run.analysis.All_Match);
    std::cout << "TIME TAKEN for Partial Matches (search and retrieval): "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
              << std::endl;

    auto* window = white_window("Partial Matches", 1500, 410);
    auto* grid = new QGridLayout(window);
    grid->setContentsMargins(5, 5, 5, 5);
    auto* area = listing_area(window, "partial_matches_text", 160, 17);
    grid->addWidget(area, 1, 1, 2, 60, Qt::AlignTop);
    {
        const TextBatch batch(area);
        insert_plain(area, "Partial Matches\n");
        auto* links = new HyperlinkManager(area);
        for (const auto& [word, things] : matches) {
            insert_plain(area, qstr(word) + ": ");
            for (std::size_t i = 0; i < things.size(); ++i) {
                links->insert_link(qstr(things[i].first), opens(things[i].second));
                if (i + 1 < things.size()) {
                    insert_plain(area, ", ");
                }
            }
            insert_plain(area, "\n");
        }
    }
    show_from_the_top(area);
    exit_button(window, 20, 12)->move(700, 370);
    window->show();
    return window;
}

// Places four buttons in column 4, rows 16 to 19, below "Explore Unmatched Terms", replacing any
// from an earlier click. Each click goes through run_handler under the button's own label. The
// actions capture the shared RunData, so the run's candidates and text stay alive as long as the
// buttons do.
void show_exploration_panel(QGridLayout* grid, QWidget* parent,
                            const std::shared_ptr<RunData>& data) {
    const auto add = [&](const char* name, const char* text, int row, std::function<void()> act) {
        auto* button = grid_button(grid, parent, name, text, row, 4);
        QObject::connect(button, &QPushButton::clicked, button,
                         [text, act = std::move(act)] { run_handler(text, act); });
        button->show();
    };
    add("pos_of_terms", "POS of Terms", 16,
        [data] { pos_listing(data->run.analysis.POS_dict, PosListing::annotation); });
    add("extract_classes", "Extract Classes", 17, [data] {
        const auto& terms = data->run.terms;
        explore_terms(terms.candidates.classes, terms.class_counts, "Classes", data->run.text);
    });
    add("extract_relations", "Extract Relations", 18, [data] {
        const auto& terms = data->run.terms;
        explore_terms(terms.candidates.relations, terms.relation_counts, "Relations",
                      data->run.text);
    });
    add("extract_instances", "Extract Instances", 19, [data] {
        const auto& terms = data->run.terms;
        explore_terms(terms.candidates.instances, terms.instance_counts, "Instances",
                      data->run.text);
    });
}

// The four buttons fill row 15, columns 1 to 4, in the order of `entries`. The grid and parent
// pointers captured by the last entry are used at click time to place the exploration panel in the
// same grid.
void place_buttons(QGridLayout* grid, QWidget* parent, const std::shared_ptr<RunData>& data) {
    struct Entry {
        const char* name;
        const char* text;
        std::function<void()> action;
    };
    const Entry entries[] = {
        {"matched_entities_hierarchy", "Click for Matched Entities Hierarchy",
         [data] {
             nested_nested_treeview(data->run.named_entity_lines);
         }},
        {"partial_matches", "Click for Partial Matches",
         [data] {
             partial_matches_window(*data);
         }},
        {"kg_coverage", "Show KG Coverage",
         [data] {
             coverage_window(*data);
         }},
        {"explore_unmatched", "Explore Unmatched Terms",
         [data, grid, parent] {
             show_exploration_panel(grid, parent, data);
         }},
    };
    int column = 1;
    for (const auto& entry : entries) {
        auto* button = grid_button(grid, parent, entry.name, entry.text, 15, column++);
        QObject::connect(button, &QPushButton::clicked, button,
                         [text = entry.text, action = entry.action] { run_handler(text, action); });
        button->show();
    }
}

// The busy cursor lasts only while the text is analysed, before any window opens.
TextExploration explore_text_box(QTextEdit* textBox) {
    BusyCursor busy;
    return explore_text(text_box_content(textBox));
}

} // namespace

// With no resource selected only the warning opens and nothing in the window changes. The text box
// is rebuilt only when something matched exactly; otherwise the user's text stays as typed.
// Flushing stdout makes the diagnostics of the run appear before the result widgets.
void annotate(QTextEdit* textBox, QMainWindow* root, const std::vector<int>& check,
              const std::vector<std::string>& users) {
    const auto selected_files = Select(check, users);
    if (selected_files.empty()) {
        message_window(root, "Warning!",
                       "Please Select Knowledge Base(s) to proceed with annotation!!!", 14);
        return;
    }
    BusyCursor busy;
    auto data = std::make_shared<RunData>();
    data->selected = choose_dict(selected_files);
    data->run = annotation_run(text_box_content(textBox), data->selected);
    data->root = root;
    std::cout.flush();

    if (!data->run.text_runs.empty()) {
        rebuild_text_box(textBox, data->run.text_runs);
    }
    auto* grid = main_grid(root);
    auto* parent = root->centralWidget();
    place_matched_things(grid, parent, *data);
    place_buttons(grid, parent, data);
}

// The main window and the ticks are unused; the listing comes from the text alone.
void POS(QTextEdit* textBox, QMainWindow*, const std::vector<int>&,
         const std::vector<std::string>&) {
    pos_listing(explore_text_box(textBox).POS_dict, PosListing::menu);
}

void class_show(QTextEdit* textBox, QMainWindow*, const std::vector<int>&,
                const std::vector<std::string>&) {
    const auto found = explore_text_box(textBox);
    explore_terms(found.class_name, found.class_counts, "Classes", found.input_string);
}

void relation_show(QTextEdit* textBox, QMainWindow*, const std::vector<int>&,
                   const std::vector<std::string>&) {
    const auto found = explore_text_box(textBox);
    explore_terms(found.relations, found.relation_counts, "Relations", found.input_string);
}

void instance_show(QTextEdit* textBox, QMainWindow*, const std::vector<int>&,
                   const std::vector<std::string>&) {
    const auto found = explore_text_box(textBox);
    explore_terms(found.instances, found.instance_counts, "Instances", found.input_string);
}

// The annotation variant is wider (1500 pixels, 160 characters, 5-pixel side margins) than the
// menu variant (1000 pixels, 110 characters, no side margins). Empty categories are skipped, and
// every word is followed by ", ", the last included, e.g. "(NN) a, b, ".
QWidget* pos_listing(const PosGroups& groups, PosListing variant) {
    const bool annotation = variant == PosListing::annotation;
    auto* window = white_window("Varnelo", annotation ? 1500 : 1000, 300);
    auto* grid = new QGridLayout(window);
    grid->setContentsMargins(annotation ? 5 : 0, 5, annotation ? 5 : 0, 5);
    auto* area = listing_area(window, "pos_text", annotation ? 160 : 110, 11);
    grid->addWidget(area, 1, 1, 2, 60, Qt::AlignTop);
    QString listing = "Parts of Speech of Candidate Terms\n";
    for (const auto& [category, words] : groups) {
        if (words.empty()) {
            continue;
        }
        listing += "(" + qstr(category) + ") ";
        for (const auto& word : words) {
            listing += qstr(word) + ", ";
        }
        listing += "\n";
    }
    insert_plain(area, listing);
    show_from_the_top(area);
    grid->addWidget(exit_button(window, 0, 13), 3, 1);
    window->show();
    return window;
}

void explore_terms(const std::vector<std::string>& terms, const OccurrenceCounts& counts,
                   const std::string& type_label, const std::string& text) {
    Thing_Definition(terms, counts, type_label, text);
}

} // namespace varnelo
