/*
 * Builds the main annotator window and connects its controls. Annotator_window lays out a text
 * box, one check box per file in the dictionaries folder and the resource buttons. It builds the
 * menu bar from menu_cascades and connects each menu entry and button to a handler run through
 * run_handler. The window's state is a MainWindow owned by a child object of the window, so the
 * handlers' references to it stay valid while the window lives. Delete and Restart replace the
 * window with a freshly built one, which lists the dictionaries again.
 */
#include "shell/GUI_functions.hpp"

#include "annotation/Annotation_Window.hpp"
#include "annotation/Entry_Points_Window.hpp"
#include "clustering/Clustering_Window.hpp"
#include "documents/Document_Import_Window.hpp"
#include "gui/Placeholder.hpp"
#include "gui/Settings_Store.hpp"
#include "gui/Tk_Style.hpp"
#include "platform/Files.hpp"
#include "platform/Handler.hpp"
#include "platform/Text.hpp"
#include "query/SPARQL_Window.hpp"
#include "resources/Base_Addition_Window.hpp"
#include "resources/Base_Selection.hpp"
#include "resources/Resource_Dictionary.hpp"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <filesystem>
#include <functional>

namespace varnelo {

namespace {

// Owns the window's data; a child of the window, so both go together.
class MainWindowHolder : public QObject {
public:
    // `parent` is the window, so the holder and its MainWindow are destroyed with it.
    explicit MainWindowHolder(QObject* parent) : QObject(parent) {}
    MainWindow data;
};

struct MenuCascade {
    const char* title;
    std::vector<const char*> entries;
};

// The order here is the order of menus and entries on the bar. Each entry label is also the key
// that connect_menu_entries looks up, so a label changed here must change there as well.
const std::vector<MenuCascade>& menu_cascades() {
    static const std::vector<MenuCascade> cascades = {
        {"Annotate", {"Annotate Text"}},
        {"Explore Text",
         {"POS of Terms", "Extract Classes", "Extract Relations", "Extract Instances"}},
        {"Discover Hierarchy",
         {"Discover Class/Instance Hierarchy from text",
          "Discover Class/Instance Hierarchy from Saved Definitions CSV",
          "Visualize & Explore triples from CSV", "Cluster Terms from Saved Definitions CSV"}},
        {"Mapping", {"Mapping from CSV"}},
        {"Query KG", {"SPARQL Query"}},
    };
    return cascades;
}

// Placed at absolute coordinates in `parent`, outside any layout.
QPushButton* placed_button(QWidget* parent, const char* text, const char* name, int x, int y) {
    auto* button = new QPushButton(escape_ampersands(text), parent);
    button->setObjectName(name);
    button->setFont(tk_font(12));
    set_button_size(button, 10);
    button->move(x, y);
    return button;
}

// "Discover Class/Instance Hierarchy from text" gives
// "discover_class_instance_hierarchy_from_text".
QString object_name(const QString& label) {
    // Each run of other characters becomes one underscore, and an underscore at either end is
    // dropped: "Visualize & Explore triples from CSV" gives "visualize_explore_triples_from_csv".
    return label.toLower()
        .replace(QRegularExpression("[^a-z0-9]+"), "_")
        .remove(QRegularExpression("^_|_$"));
}

// The file name without ".json", wrapped by wrap_text at 25 and joined with newlines, so a long
// name spans several lines of its check box.
QString check_box_label(const std::string& entry) {
    QStringList lines;
    for (const auto& line : wrap_text(resource_name(entry), 25)) {
        lines << qstr(line);
    }
    return lines.join('\n');
}

void build_menu_bar(MainWindow& main) {
    auto* bar = main.window->menuBar();
    bar->setFont(tk_font(13));
    // The bar and its drop-down menus share one colour scheme, and the highlighted item turns
    // white.
    const QString colours = "background: #ffcc99; color: black;";
    const QString active = "background: white; color: black;";
    bar->setStyleSheet("QMenuBar { " + colours + " } QMenuBar::item:selected { " + active +
                       " } QMenu { " + colours + " } QMenu::item:selected { " + active + " }");
    for (const auto& cascade : menu_cascades()) {
        auto* menu = bar->addMenu(escape_ampersands(cascade.title));
        menu->setObjectName(object_name(cascade.title) + "_menu");
        menu->setFont(tk_font(13));
        for (const char* entry : cascade.entries) {
            auto* action = menu->addAction(escape_ampersands(entry));
            action->setObjectName(object_name(entry));
            action->setFont(tk_font(13));
            // Each action is recorded under its label so that connect_entry can find it.
            main.menu_entries[entry] = action;
        }
    }
}

void connect_entry(MainWindow& main, const char* entry, const std::function<void()>& handler) {
    // at() throws std::out_of_range for a label with no action, so every label connected must
    // appear in menu_cascades. The window is the connection's context, so the connection ends with
    // the window.
    QObject::connect(main.menu_entries.at(entry), &QAction::triggered, main.window,
                     [entry, handler] { run_handler(entry, handler); });
}

void connect_menu_entries(MainWindow& main) {
    using TextEntry = void (*)(QTextEdit*, QMainWindow*, const std::vector<int>&,
                               const std::vector<std::string>&);
    for (const auto& [label, entry] : std::initializer_list<std::pair<const char*, TextEntry>>{
             {"Annotate Text", annotate},
             {"POS of Terms", POS},
             {"Extract Classes", class_show},
             {"Extract Relations", relation_show},
             {"Extract Instances", instance_show}}) {
        // main is captured by reference. It lives in the window's holder, so it outlasts every
        // signal of that window.
        connect_entry(main, label, [&main, entry] {
            entry(main.text_box, main.window, main.check(), main.users);
        });
    }
    connect_entry(main, "Discover Class/Instance Hierarchy from text", [&main] {
        Hierarchy_from_Text(main.text_box, main.window, main.check(), main.users);
    });
    // Handlers that need nothing from the window are connected as they are.
    connect_entry(main, "Discover Class/Instance Hierarchy from Saved Definitions CSV",
                  Hierarchy_from_CSV_definitions);
    connect_entry(main, "Visualize & Explore triples from CSV", Hierarchy_from_CSV_triples);
    connect_entry(main, "Cluster Terms from Saved Definitions CSV",
                  Clustering_Terms_from_Definition);
    connect_entry(main, "Mapping from CSV", Map_Classes);
    connect_entry(main, "SPARQL Query", [] { Query_Engine(); });
}

// Lists Dictionaries, creating it when missing, so a new user sees an empty list, not an error.
std::vector<std::string> list_dictionaries() {
    std::filesystem::create_directories(dictionaries_folder);
    return list_folder(dictionaries_folder);
}

} // namespace

// One entry per check box, 1 when checked, in users order, so index x belongs to users[x].
std::vector<int> MainWindow::check() const {
    std::vector<int> states;
    states.reserve(boxes.size());
    for (const auto* box : boxes) {
        states.push_back(box->isChecked() ? 1 : 0);
    }
    return states;
}

MainWindow* Annotator_window() {
    auto* window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Because the holder is the window's child, closing the window or calling deleteLater on it
    // destroys main as well. The returned pointer is valid only while the window lives.
    auto* holder = new MainWindowHolder(window);
    MainWindow& main = holder->data;
    main.window = window;

    window->setWindowTitle("Varnelo");
    window->resize(1400, 800);
    set_background(window, panel_grey);
    auto* central = new QWidget(window);
    set_background(central, panel_grey);
    window->setCentralWidget(central);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // The credit line and the resource heading are placed by coordinates, not by the grid.
    panel_label(central, qstr(settings().credit), tk_font(14))->move(500, 750);

    auto* title =
        panel_label(central, "Varnelo: An assistive tool for vocabulary development", tk_font(20));
    title->setContentsMargins(0, 4, 0, 4);
    grid->addWidget(title, 3, 2, 1, 2, Qt::AlignCenter);
    grid->setRowMinimumHeight(3, title->sizeHint().height() + 8);

    main.text_box = new QTextEdit(central);
    main.text_box->setObjectName("text_box");
    main.text_box->setFont(tk_font(12));
    main.text_box->setAcceptRichText(false);
    main.text_box->setLineWrapMode(QTextEdit::WidgetWidth);
    main.text_box->setWordWrapMode(QTextOption::WordWrap);
    main.text_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    main.text_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    main.text_box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    main.text_box->setLineWidth(2);
    // With scroll bars off and a fixed size, the box never grows with its text.
    main.text_box->setFixedSize(size_in_characters(main.text_box->font(), 135, 12) + QSize(8, 8));
    set_placeholder(main.text_box, text_box_placeholder);
    auto* text_cell = new QWidget(central);
    auto* text_padding = new QGridLayout(text_cell);
    text_padding->setContentsMargins(5, 7, 5, 7);
    text_padding->addWidget(main.text_box);
    grid->addWidget(text_cell, 5, 1, 2, 4);

    panel_label(central, "Select Knowledge Resources (no. of things)", tk_font(12))->move(1100, 60);

    main.users = list_dictionaries();
    // Boxes stack 50 px apart from y = 100 and are named by index. With three dictionaries they
    // sit at 100, 150 and 200, y is 250, Add New and Delete go at 270 and Refresh at 320.
    for (std::size_t x = 0; x < main.users.size(); ++x) {
        auto* box = new QCheckBox(escape_ampersands(check_box_label(main.users[x])), central);
        box->setObjectName(QString("resource_%1").arg(x));
        set_background(box, panel_grey);
        box->adjustSize();
        box->move(1250, 100 + 50 * static_cast<int>(x));
        main.boxes.push_back(box);
    }
    const int y = 100 + 50 * static_cast<int>(main.users.size());
    main.add_new = placed_button(central, "Add New", "add_new", 1150, y + 20);
    main.delete_button = placed_button(central, "Delete", "delete", 1250, y + 20);
    main.refresh = placed_button(central, "Refresh", "refresh", 1200, y + 70);

    main.upload_text = new QPushButton("Upload Text", central);
    main.upload_text->setObjectName("upload_text");
    main.clear = new QPushButton("Clear", central);
    main.clear->setObjectName("clear");
    for (auto* button : {main.upload_text, main.clear}) {
        button->setFont(tk_font(12));
        set_button_size(button, 12);
    }
    grid->addWidget(main.upload_text, 8, 2);
    grid->addWidget(main.clear, 8, 3);

    // Empty grid rows and columns take no space; the stretch keeps the cells at the top left.
    grid->setRowStretch(100, 1);
    grid->setColumnStretch(100, 1);

    build_menu_bar(main);
    connect_menu_entries(main);

    // The text box must not take the focus by itself when the window opens: its first focus-in
    // would wipe the placeholder before the user ever touched it.
    central->setFocusPolicy(Qt::ClickFocus);
    central->setFocus();

    // Each button runs its handler through run_handler under a name, as the menu entries do.
    QObject::connect(main.add_new, &QPushButton::clicked, window,
                     [&main] { run_handler("Add", [&main] { Add(main.window); }); });
    QObject::connect(main.delete_button, &QPushButton::clicked, window,
                     [&main] { run_handler("Delete", [&main] { Delete(main); }); });
    QObject::connect(main.upload_text, &QPushButton::clicked, window, [&main] {
        run_handler("upload_document", [&main] { upload_document(main.text_box); });
    });
    // Clear empties the text box by rebuilding the whole window, just as Refresh does.
    for (auto* button : {main.refresh, main.clear}) {
        QObject::connect(button, &QPushButton::clicked, window,
                         [&main] { run_handler("Restart", [&main] { Restart(main); }); });
    }

    window->show();
    return &main;
}

MainWindow* Delete(MainWindow& main) {
    // Deletes the checked dictionaries, then rebuilds the window so that the check boxes list what
    // is left.
    delete_dictionaries(Select(main.check(), main.users), dictionaries_folder);
    return Restart(main);
}

MainWindow* Restart(MainWindow& main) {
    // Build the new window first, so the program never passes through having no window.
    QMainWindow* old = main.window;
    MainWindow* fresh = Annotator_window();
    // Restart is called from clicked handlers on the old window's own buttons, so the window is
    // deleted later rather than at once. main belongs to the old window and goes with it, so
    // callers use the returned pointer.
    old->deleteLater();
    return fresh;
}

} // namespace varnelo
