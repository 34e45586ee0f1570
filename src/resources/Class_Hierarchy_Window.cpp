/*
 * Builds the class-hierarchy windows from ancestry lines. tree_window makes a top-level window
 * that deletes itself when closed, with a heading and a one-column tree whose first item is
 * "Things". insert_chain turns one line's labels into a nested chain of items. The two public
 * functions place such chains into that tree, expand it, show the window and return it to the
 * caller.
 */
#include "resources/Class_Hierarchy_Window.hpp"

#include "gui/Tk_Style.hpp"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QWidget>
#include <map>

namespace varnelo {

namespace {

struct TreeWindow {
    QWidget* window;
    QTreeWidget* tree;
};

// Closing the window deletes it and every child widget, so the returned pointers are valid only
// while it is open. The heading sits in grid cell (1, 1) and the padded tree cell spans rows 2 to
// 16 below it.
TreeWindow tree_window(int width, const QString& heading) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Varnelo");
    window->resize(width, 400);
    auto* grid = new QGridLayout(window);

    auto* label = new QLabel(heading, window);
    label->setObjectName("heading");
    label->setTextFormat(Qt::PlainText);
    label->setFont(tk_font(18));
    grid->addWidget(label, 1, 1);

    auto* paned = new QSplitter(window);
    paned->setMinimumWidth(100);
    auto* tree = new QTreeWidget(paned);
    tree->setObjectName("tree");
    tree->setColumnCount(1);
    tree->header()->hide();
    tree->header()->setStretchLastSection(true);
    tree->setColumnWidth(0, 400);
    // At least fifteen text lines of the tree's own font tall.
    tree->setMinimumHeight(QFontMetrics(tree->font()).lineSpacing() * 15);
    auto* cell = new QWidget(window);
    auto* padding = new QGridLayout(cell);
    padding->setContentsMargins(50, 0, 50, 0);
    padding->addWidget(paned);
    grid->addWidget(cell, 2, 1, 15, 1);

    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"Things"}));
    return {window, tree};
}

// The levels as one chain, the topmost ancestor a top-level item at `position`, nesting down to
// the thing. Returns the item of each level, the thing's first.
std::vector<QTreeWidgetItem*> insert_chain(QTreeWidget* tree, const AncestryLine& line,
                                           int position) {
    // Precondition: labels is non-empty, because items.back() is the topmost ancestor. For
    // {"Margherita", "Pizza", "Food"}, Food goes in at `position`, Pizza under Food and Margherita
    // under Pizza, and the result is {Margherita, Pizza, Food}.
    std::vector<QTreeWidgetItem*> items;
    for (const auto& label : line.labels) {
        items.push_back(new QTreeWidgetItem(QStringList{qstr(label)}));
    }
    tree->insertTopLevelItem(position, items.back());
    for (auto level = items.size() - 1; level > 0; --level) {
        items[level]->addChild(items[level - 1]);
    }
    return items;
}

} // namespace

QWidget* nested_nested_treeview(const std::vector<AncestryLine>& lines) {
    auto [window, tree] = tree_window(800, "Named-Entity Types");
    std::map<std::string, QTreeWidgetItem*> heads;
    for (const auto& line : lines) {
        if (line.labels.empty()) {
            continue;
        }
        if (line.labels.size() < 2) {
            // No type or superclass to stand under: the thing stands on its own.
            tree->addTopLevelItem(new QTreeWidgetItem(QStringList{qstr(line.labels.front())}));
            continue;
        }
        // Lines are grouped by the text of their nearest ancestor. With {"Margherita", "Pizza",
        // "Food"} and then {"Calzone", "Pizza", "Dish"}, the first line builds Food > Pizza >
        // Margherita and records its Pizza item. Calzone is then added under that item alone, and
        // Dish is never shown.
        const auto& head = line.labels[1];
        if (const auto known = heads.find(head); known != heads.end()) {
            known->second->addChild(new QTreeWidgetItem(QStringList{qstr(line.labels.front())}));
            continue;
        }
        // The chain built last stands first after "Things".
        heads[head] = insert_chain(tree, line, 1)[1];
    }
    tree->expandAll();
    window->show();
    return window;
}

QWidget* nested_treeview(const AncestryLine& line, std::ostream& diagnostics) {
    diagnostics << to_json(line).dump() << '\n';
    auto [window, tree] =
        tree_window(600, line.labels.empty() ? QString() : qstr(line.labels.front()));
    if (!line.labels.empty()) {
        // `position` is the current item count, so the chain goes after "Things".
        auto* thing = insert_chain(tree, line, tree->topLevelItemCount()).front();
        for (const auto& label : line.subclasses) {
            thing->addChild(new QTreeWidgetItem(QStringList{qstr(label)}));
        }
    }
    tree->expandAll();
    window->show();
    return window;
}

} // namespace varnelo
