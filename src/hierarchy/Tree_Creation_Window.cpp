/*
 * Opens the relation table window: a list of relations, three buttons and a Download menu. Every
 * handler holds a shared RelationTable with the relations, the selection built from them, the
 * window and the list. "Select" adds the focused row to the selection with a notice; "Map" and
 * "Explore Parents" first add the focused row silently, then pass the whole selection on. The
 * download entries use the selection as it stands, through downloading_new and downloading_old,
 * and again hands parent terms to the term exploration window.
 */
#include "hierarchy/Tree_Creation_Window.hpp"

#include "definitions/Thing_Addition_Window.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Notices.hpp"
#include "gui/Tk_Style.hpp"
#include "platform/Files.hpp"
#include "platform/Handler.hpp"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleFactory>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iostream>
#include <memory>

namespace varnelo {

namespace {

// The number of rows the list's fixed height leaves room for.
constexpr int visible_rows = 17;

// What the window's handlers share; the window owns it through their lambdas.
struct RelationTable {
    // Same order as the list's items, so a top-level item's index is its relation's index.
    std::vector<RelationTriple> relations;
    // Kept in insertion order and without duplicates by add_to_selection.
    std::vector<RelationTriple> selection;
    QMainWindow* window = nullptr;
    QTreeWidget* tree = nullptr;
};

// The row the user last clicked or moved to, if it is still selected.
std::optional<RelationTriple> focused_row(const RelationTable& table) {
    QTreeWidgetItem* item = table.tree->currentItem();
    // A current item can stay current after it is deselected; it counts only while selected.
    if (item == nullptr || !item->isSelected()) {
        return std::nullopt;
    }
    return table.relations.at(static_cast<std::size_t>(table.tree->indexOfTopLevelItem(item)));
}

bool add_to_selection(RelationTable& table, const RelationTriple& row) {
    // Comparison uses the defaulted operator== over child, relation and parent together.
    if (std::find(table.selection.begin(), table.selection.end(), row) != table.selection.end()) {
        return false;
    }
    table.selection.push_back(row);
    return true;
}

void select_for_download(RelationTable& table) {
    const auto row = focused_row(table);
    if (!row) {
        return;
    }
    if (add_to_selection(table, *row)) {
        popup("Selected!");
    } else {
        // The notice's label is found by its object name "message" to widen its side margins.
        message_window(table.window, "Warning!", "Relation already selected!!", 12)
            ->findChild<QLabel*>("message")
            ->setContentsMargins(20, 0, 20, 0);
    }
}

// The selection, with the focused row added when it is not in it yet.
const std::vector<RelationTriple>& with_focused_row(RelationTable& table) {
    // No notice here; the returned reference is the table's own selection and lives as long as the
    // table.
    if (const auto row = focused_row(table)) {
        add_to_selection(table, *row);
    }
    return table.selection;
}

QTreeWidget* relation_tree(QWidget* parent, const std::vector<RelationTriple>& relations) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName("relations");
    auto* style = QStyleFactory::create("Fusion");
    // Parenting the style to the list deletes it together with the list.
    style->setParent(tree);
    tree->setStyle(style);
    tree->setColumnCount(3);
    tree->setHeaderLabels({"Child", "Relation", "Parent"});
    tree->header()->setDefaultAlignment(Qt::AlignCenter);
    // With stretch off, the columns keep the widths below; the fixed width 95 + 75 + 700 plus the
    // frame matches them.
    tree->header()->setStretchLastSection(false);
    tree->header()->setStyleSheet(
        "QHeaderView::section { background-color: lightgrey; color: black; }");
    const int widths[] = {95, 75, 700};
    for (int c = 0; c < 3; ++c) {
        tree->setColumnWidth(c, widths[c]);
    }
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const auto& r : relations) {
        auto* item = new QTreeWidgetItem(tree, {qstr(r.child), qstr(r.relation), qstr(r.parent)});
        for (int c = 0; c < 3; ++c) {
            item->setTextAlignment(c, Qt::AlignCenter);
        }
    }
    // With a font height of 16 a row is 20 pixels, so 17 rows take 340 pixels plus the header and
    // frame.
    const int row_height = tree->fontMetrics().height() + 4;
    const int frame = 2 * tree->frameWidth();
    tree->setFixedSize(95 + 75 + 700 + frame,
                       tree->header()->sizeHint().height() + visible_rows * row_height + frame);
    return tree;
}

QPushButton* table_button(QWidget* parent, QVBoxLayout* column, const char* name,
                          const char* text) {
    auto* button = new QPushButton(escape_ampersands(text), parent);
    button->setObjectName(name);
    button->setFont(tk_font(12));
    // Fixed at its size hint so the layout never widens the button.
    button->setFixedSize(button->sizeHint());
    column->addSpacing(10);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    return button;
}

void build_menu(const std::shared_ptr<RelationTable>& table) {
    QMainWindow* window = table->window;
    auto* menu = window->menuBar()->addMenu("Download");
    menu->setFont(tk_font(13));
    window->menuBar()->setFont(tk_font(13));
    // Called only within build_menu, so capturing menu and window by reference is enough; the
    // connected lambda keeps `text`, a string literal, and a copy of `handler`.
    const auto entry = [&](const char* name, const char* text, auto handler) {
        auto* action = menu->addAction(escape_ampersands(text));
        action->setObjectName(name);
        action->setFont(tk_font(13));
        QObject::connect(action, &QAction::triggered, window,
                         [text, handler] { run_handler(text, handler); });
    };
    // Each entry's handler holds a copy of the shared pointer, keeping the selection alive as long
    // as the action.
    entry("download_new", "Download to New CSV", [table] { downloading_new(table->selection); });
    entry("download_existing", "Download to Existing CSV",
          [table] { downloading_old(table->selection, table->window); });
    entry("exit", "Exit", [window] { window->close(); });
}

} // namespace

QMainWindow* Make_Table(const std::vector<RelationTriple>& relations) {
    std::cout << "Relations " << relations.size() << std::endl;
    // Every connected lambda keeps a copy; the connections use the window as context, and the
    // window deletes itself on close.
    auto table = std::make_shared<RelationTable>();
    table->relations = relations;

    auto* window = new QMainWindow;
    table->window = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Varnelo");
    window->resize(900, 580);
    auto* central = new QWidget(window);
    window->setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new QLabel("Genus-Species and Whole-Part Relations Discovery", central);
    title->setFont(tk_font(18));
    column->addWidget(title, 0, Qt::AlignHCenter);
    table->tree = relation_tree(central, relations);
    column->addWidget(table->tree, 0, Qt::AlignHCenter);

    auto* select =
        table_button(central, column, "select", "Select for Download/Mapping/Parent Exploration");
    QObject::connect(select, &QPushButton::clicked, window, [table] {
        run_handler("Select for Download", [&] { select_for_download(*table); });
    });
    auto* map = table_button(central, column, "map", "Map to Knowledge Resource");
    QObject::connect(map, &QPushButton::clicked, window, [table] {
        // Map_Table receives the selection after the focused row has been added.
        run_handler("Map_Table", [&] { Map_Table(with_focused_row(*table)); });
    });
    auto* explore = table_button(central, column, "explore_parents", "Explore Parents");
    QObject::connect(explore, &QPushButton::clicked, window, [table] {
        run_handler("again", [&] {
            std::vector<std::string> parents;
            // Parents come in selection order, and a parent shared by several relations is
            // repeated.
            for (const auto& row : with_focused_row(*table)) {
                parents.push_back(row.parent);
            }
            again(parents);
        });
    });
    column->addStretch(1);

    build_menu(table);
    window->show();
    return window;
}

void again(const std::vector<std::string>& parents) {
    auto exploration = parent_exploration(parents);
    // The counts are moved in; the candidate terms and joined text are passed as they are.
    Thing_Definition(exploration.terms, std::move(exploration.counts), "Parents", exploration.text);
}

void downloading_new(const std::vector<RelationTriple>& selection) {
    // An empty selection writes no file and shows no notice.
    if (selection.empty()) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one.
    localtime_r(&now, &local);
    write_new_relations(selection, results_folder, local);
    popup("downloaded");
}

void downloading_old(const std::vector<RelationTriple>& selection, QWidget* owner) {
    if (selection.empty()) {
        return;
    }
    const auto chosen =
        ask_open_file(owner, "Select a File", {{"CSV Files", "*.csv*"}, {"All Files", "*.*"}});
    // An empty result ends without reading or writing any file.
    if (chosen.empty()) {
        return;
    }
    if (append_relations(selection, chosen)) {
        popup("downloaded");
    } else {
        message_window(owner, "Warning!", "CSV file not properly formatted!!!", 12);
    }
}

void popup(const QString& message) {
    info_popup(message, 12, 1000);
}

} // namespace varnelo
