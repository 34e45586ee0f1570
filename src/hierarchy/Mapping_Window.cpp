/*
 * Builds the window that maps relation triples onto knowledge resources saved in the dictionaries
 * folder. Map_Table makes the window, a scrolling area for the table and a check list of
 * resources, all sharing one MappingWindow through the button handlers. Create Map runs Map, which
 * swaps a fresh mapping_table into the scroll area, while Delete and Refresh rebuild the whole
 * window from the same relations and close the old one.
 */
#include "gui/Notices.hpp"
#include "gui/Tk_Style.hpp"
#include "hierarchy/Tree_Creation_Window.hpp"
#include "platform/Files.hpp"
#include "platform/Handler.hpp"
#include "platform/Text.hpp"
#include "resources/Base_Addition_Window.hpp"
#include "resources/Class_Hierarchy_Window.hpp"
#include "resources/Resource_Dictionary.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>
#include <filesystem>
#include <memory>

namespace varnelo {

namespace {

// Grid columns of the mapping table.
enum Column {
    child_column = 0,
    child_iri = 2,
    relation_column = 6,
    parent_column = 8,
    parent_iri = 10,
    kg_column = 12
};

// Shared by the button handlers through a shared_ptr, so it lives as long as those connections;
// boxes and users share indices, one box per folder entry.
struct MappingWindow {
    std::vector<RelationTriple> relations;
    std::vector<std::string> users;
    std::vector<QCheckBox*> boxes;
    QWidget* window = nullptr;
    QScrollArea* table_area = nullptr;

    // One state per box, 1 for ticked and 0 otherwise, in the order of users.
    std::vector<int> check() const {
        std::vector<int> states;
        for (const auto* box : boxes) {
            states.push_back(box->isChecked() ? 1 : 0);
        }
        return states;
    }
};

// Breaks the text into lines with wrap_text at the given width and rejoins them with line breaks,
// so a long resource name stacks beside its check box.
QString wrapped(const std::string& text, std::size_t width) {
    QStringList lines;
    for (const auto& line : wrap_text(text, width)) {
        lines << qstr(line);
    }
    return lines.join('\n');
}

// Placed at a pixel position, outside any layout, at 12 points and the given width in characters.
QPushButton* placed_button(QWidget* parent, const char* name, const char* text, int characters,
                           int x, int y) {
    auto* button = new QPushButton(escape_ampersands(text), parent);
    button->setObjectName(name);
    button->setFont(tk_font(12));
    set_button_size(button, characters);
    button->move(x, y);
    return button;
}

QLabel* cell_label(QWidget* parent, const std::string& text) {
    auto* label = new QLabel(qstr(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(tk_font(12));
    return label;
}

// A found term: a button that opens the thing's class chain, and its IRI in an entry box the
// user can select and copy from.
void add_found_term(QGridLayout* grid, int row, Column column, Column iri_column,
                    const MappedTerm& term, const char* side) {
    QWidget* parent = grid->parentWidget();
    auto* button = new QPushButton(escape_ampersands(qstr(term.term)), parent);
    button->setObjectName(QString(side) + "_term");
    // The line is copied into the lambda, so the button does not depend on the MappedTerm once the
    // table is built.
    QObject::connect(button, &QPushButton::clicked, parent, [line = *term.line] {
        run_handler("nested_treeview", [&] { nested_treeview(line); });
    });
    grid->addWidget(button, row, column);

    auto* iri = new QLineEdit(qstr(term.iri()), parent);
    iri->setObjectName(QString(side) + "_iri");
    iri->setStyleSheet("QLineEdit { background: white; border: 2px inset grey; }");
    iri->setFixedWidth(size_in_characters(iri->font(), 30, 1).width());
    // Shows the start of an IRI longer than the 30-character box.
    iri->setCursorPosition(0);
    grid->addWidget(iri, row, iri_column);
}

void add_term(QGridLayout* grid, int row, Column column, Column iri_column, const MappedTerm& term,
              const char* side) {
    // A term with a line becomes a button and an IRI box; one without is plain text, and its IRI
    // column stays empty.
    if (term.line) {
        add_found_term(grid, row, column, iri_column, term, side);
    } else {
        grid->addWidget(cell_label(grid->parentWidget(), term.term), row, column);
    }
}

QWidget* mapping_table(const std::vector<MappingRow>& rows) {
    auto* table = new QWidget;
    table->setObjectName("mapping_table");
    auto* grid = new QGridLayout(table);
    grid->setHorizontalSpacing(10);
    grid->setContentsMargins(5, 20, 5, 0);
    // Headings go in row 1 and data from row 2, leaving row 0 empty.
    const std::pair<Column, const char*> headings[] = {{child_column, "Child"},
                                                       {child_iri, "IRI (If available)"},
                                                       {relation_column, "Relation"},
                                                       {parent_column, "Parent"},
                                                       {parent_iri, "IRI (If available)"},
                                                       {kg_column, "KG"}};
    for (const auto& [column, text] : headings) {
        grid->addWidget(cell_label(table, text), 1, column);
    }
    int grid_row = 2;
    for (const auto& row : rows) {
        add_term(grid, grid_row, child_column, child_iri, row.child, "child");
        grid->addWidget(cell_label(table, row.relation), grid_row, relation_column);
        add_term(grid, grid_row, parent_column, parent_iri, row.parent, "parent");
        grid->addWidget(cell_label(table, row.kg), grid_row, kg_column);
        ++grid_row;
    }
    // The stretch row and column after the last ones keep the cells packed at the top left instead
    // of spread over the area.
    grid->setRowStretch(grid_row, 1);
    grid->setColumnStretch(kg_column + 1, 1);
    return table;
}

QWidget* refresh(const MappingWindow& mapping) {
    // The new window lists the dictionaries folder afresh, so it shows resources added or deleted
    // since; the old one is deleted on close.
    QWidget* fresh = Map_Table(mapping.relations);
    mapping.window->close();
    return fresh;
}

void add_check_list(const std::shared_ptr<MappingWindow>& mapping) {
    QWidget* root = mapping->window;
    panel_label(root, "Select Knowledge Resources (no. of things)", tk_font(12))->move(1220, 60);
    // The folder is created if missing, so that a first run lists an empty folder.
    std::filesystem::create_directories(dictionaries_folder);
    mapping->users = list_folder(dictionaries_folder);
    for (std::size_t i = 0; i < mapping->users.size(); ++i) {
        auto* box =
            new QCheckBox(escape_ampersands(wrapped(resource_name(mapping->users[i]), 20)), root);
        box->setObjectName("resource");
        box->adjustSize();
        // Example: with two resources the boxes sit at 100 and 150, c is 200, Add New and Delete
        // go at 220, Refresh at 260 and Create Map at 300.
        box->move(1250, 100 + 50 * static_cast<int>(i));
        mapping->boxes.push_back(box);
    }
    const int c = 100 + 50 * static_cast<int>(mapping->users.size());
    auto* add_new = placed_button(root, "add_new", "Add New", 10, 1250, c + 20);
    auto* delete_button = placed_button(root, "delete", "Delete", 10, 1350, c + 20);
    auto* refresh_button = placed_button(root, "refresh", "Refresh", 10, 1300, c + 60);
    auto* create_map = placed_button(root, "create_map", "Create Map", 20, 1250, c + 100);

    QObject::connect(add_new, &QPushButton::clicked, root,
                     [root] { run_handler("Add", [root] { Add(root); }); });
    QObject::connect(delete_button, &QPushButton::clicked, root, [mapping] {
        run_handler("Delete", [&] {
            // After delete_dictionaries the window is rebuilt, since the check list is built only
            // once per window.
            delete_dictionaries(Select(mapping->check(), mapping->users), dictionaries_folder);
            refresh(*mapping);
        });
    });
    QObject::connect(refresh_button, &QPushButton::clicked, root,
                     [mapping] { run_handler("Refresh", [&] { refresh(*mapping); }); });
    QObject::connect(create_map, &QPushButton::clicked, root, [mapping] {
        run_handler("Map", [&] {
            Map(mapping->check(), mapping->users, mapping->relations, mapping->window);
        });
    });
}

} // namespace

QWidget* Map_Table(const std::vector<RelationTriple>& relations) {
    auto mapping = std::make_shared<MappingWindow>();
    mapping->relations = relations;
    auto* root = new QWidget;
    mapping->window = root;
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->setWindowTitle("Varnelo");
    root->resize(1500, 800);
    // The style is parented to the window so that it is deleted with the window.
    auto* style = QStyleFactory::create("Fusion");
    style->setParent(root);
    root->setStyle(style);

    // A long table scrolls instead of running off the window below the last visible row; its
    // headings stand 50 pixels down, as the table's grid puts them.
    mapping->table_area = new QScrollArea(root);
    mapping->table_area->setObjectName("mapping_area");
    mapping->table_area->setFrameShape(QFrame::NoFrame);
    mapping->table_area->setWidgetResizable(true);
    mapping->table_area->setGeometry(0, 30, 1210, 770);

    auto* title = new QLabel("Mapping with Knowledge Resources", root);
    title->setFont(tk_font(18));
    title->adjustSize();
    title->move(450, 1);
    add_check_list(mapping);
    root->show();
    return root;
}

void Map(const std::vector<int>& check, const std::vector<std::string>& users,
         const std::vector<RelationTriple>& relations, QWidget* root) {
    // Select gets the states and names in the order add_check_list built them; with nothing
    // ticked, a warning owned by the window appears and the table is left unchanged.
    const auto ticked = Select(check, users);
    if (ticked.empty()) {
        message_window(root, "Warning!",
                       "Please Select Knowledge Base(s) to proceed with mapping!!!", 12);
        return;
    }
    const auto selected = choose_dict(ticked, dictionaries_folder);
    // Found by object name, so root must be a window built by Map_Table.
    auto* area = root->findChild<QScrollArea*>("mapping_area");
    // The earlier table goes: rows drawn over it would mix two runs.
    delete area->takeWidget();
    // On the first map takeWidget returned null, which delete ignores; the area takes ownership of
    // the new table.
    area->setWidget(mapping_table(map_relations(relations, selected)));
}

} // namespace varnelo
