/*
 * Shows the clustering of a terms file in a window of its own. Clustering_Interface clusters the
 * file under a busy cursor and then builds the window. Display fills the grid with either the
 * reason nothing was clustered or a two-column table, a Download menu and two buttons. All
 * handlers share one ClusteringWindow, held by shared_ptr and captured by each lambda, so it lives
 * as long as the window's connections. Select for Download appends the highlighted row to
 * `selection`, and both downloads write only that list: to a new timestamped CSV, or ahead of an
 * existing file's rows.
 */
#include "clustering/Clustering_Window.hpp"

#include "annotation/Entry_Points.hpp"
#include "clustering/Clustering.hpp"
#include "gui/Busy_Cursor.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Notices.hpp"
#include "gui/Tk_Style.hpp"
#include "hierarchy/Tree_Creation_Window.hpp"
#include "platform/Files.hpp"
#include "platform/Handler.hpp"
#include "platform/Table_Reader.hpp"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <ctime>
#include <memory>

namespace varnelo {

namespace {

// The row count sets the table's height, and the two pixel widths set its width, since
// cluster_table fixes the table to exactly their sum plus the frame.
constexpr int visible_rows = 17;
constexpr int number_width = 95;
constexpr int members_width = 1000;
constexpr int popup_milliseconds = 1500;

// `table` stays null unless Display finds clusters to show. `selection` holds the picked rows in
// pick order without duplicates, and it is all that either download writes.
struct ClusteringWindow {
    QMainWindow* window = nullptr;
    QTreeWidget* table = nullptr;
    std::filesystem::path file;
    std::vector<ClusterRow> selection;
};

void popup(const QString& message) {
    info_popup(message, 12, popup_milliseconds);
}

QWidget* warn(QWidget* owner, const QString& message) {
    return message_window(owner, "Warning!", message, 12);
}

// Items are added in the given order and cannot be expanded, since the root is not decorated, so
// the view reads as a flat two-column list.
QTreeWidget* cluster_table(QWidget* parent, const std::vector<ClusterRow>& rows) {
    auto* table = new QTreeWidget(parent);
    table->setObjectName("clusters");
    table->setColumnCount(2);
    table->setHeaderLabels({"Cluster Number", "Members"});
    table->setRootIsDecorated(false);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->header()->setDefaultAlignment(Qt::AlignCenter);
    table->header()->setStretchLastSection(false);
    table->setColumnWidth(0, number_width);
    table->setColumnWidth(1, members_width);
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem(table, {qstr(row.number), qstr(row.members)});
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setTextAlignment(1, Qt::AlignCenter);
    }
    // The height comes from the first row, or from a font-based guess when there are no rows. For
    // example, with a 20-pixel row, a 25-pixel header and a 1-pixel frame, the table is 1097 by
    // 367 pixels.
    const int row_height =
        rows.empty() ? table->fontMetrics().height() + 4 : table->sizeHintForRow(0);
    // As wide as its columns, as high as its visible rows.
    table->setFixedSize(members_width + number_width + 2 * table->frameWidth(),
                        table->header()->sizeHint().height() + visible_rows * row_height +
                            2 * table->frameWidth());
    return table;
}

QPushButton* button(QWidget* parent, const QString& text, const QString& name) {
    auto* b = new QPushButton(escape_ampersands(text), parent);
    b->setObjectName(name);
    b->setFont(tk_font(12));
    return b;
}

// The relations of every saved definition of the file, read again: the clusters and the
// selection play no part. A file without a "Definition" column opens nothing.
void explore_hierarchy(const std::string& file) {
    if (const auto saved = saved_definitions(read_table(file))) {
        Make_Table(relations_from_definitions(*saved));
    }
}

void select_for_download(ClusteringWindow& state) {
    // The row the user picked is the highlighted one; the view makes its first row current on
    // focus alone, before any pick.
    const auto picked = state.table->selectedItems();
    if (picked.isEmpty()) {
        return;
    }
    const auto* item = picked.front();
    // The row is rebuilt from the two cell texts, which are the strings cluster_rows produced, so
    // an equal earlier entry means the same cluster was already picked.
    const ClusterRow row{item->text(0).toStdString(), item->text(1).toStdString()};
    if (std::find(state.selection.begin(), state.selection.end(), row) != state.selection.end()) {
        // The warning's label, found by its object name, gets side margins around the short
        // message.
        warn(state.window, "Cluster already selected!!")
            ->findChild<QLabel*>("message")
            ->setContentsMargins(20, 0, 20, 0);
        return;
    }
    state.selection.push_back(row);
    popup("Selected!");
}

void downloading_new(const ClusteringWindow& state) {
    if (state.selection.empty()) {
        return;
    }
    // The name carries the local time down to the second, so each download gets a name from the
    // second it ran in.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Creates the results folder on first use; create_directories does nothing when the folder
    // already exists.
    std::filesystem::create_directories(results_folder);
    write_clusters_csv(results_folder / clusters_file_name(local), state.selection);
    popup("downloaded");
}

void downloading_old(const ClusteringWindow& state) {
    if (state.selection.empty()) {
        return;
    }
    // The chosen file must already be a clusters CSV; on a header mismatch,
    // prepend_to_clusters_csv leaves it unchanged and the user sees the format warning.
    const auto chosen = ask_open_file(state.window, "Select a File",
                                      {{"CSV Files", "*.csv*"}, {"All Files", "*.*"}});
    if (chosen.empty()) {
        return;
    }
    if (prepend_to_clusters_csv(chosen, state.selection)) {
        popup("downloaded");
    } else {
        warn(state.window, "File not properly formatted!!!");
    }
}

QAction* menu_entry(QMenu* menu, const QString& text, const QString& name) {
    auto* action = menu->addAction(escape_ampersands(text));
    action->setObjectName(name);
    action->setFont(tk_font(13));
    return action;
}

// Row 0 of the grid already holds the heading. When k is 0, only the reason label goes into row 1:
// there is no menu, table or buttons, and `state->table` stays null. Otherwise rows 1 to 3 hold
// the table and the two buttons. Each action runs through run_handler under its label, and each
// connection has the window as its context, so it ends when the window is destroyed.
void Display(const std::shared_ptr<ClusteringWindow>& state, QGridLayout* grid,
             const Clustering& clustering) {
    QWidget* central = state->window->centralWidget();
    if (clustering.k == 0) {
        auto* reason = new QLabel(qstr(clustering.nothing_to_cluster), central);
        reason->setTextFormat(Qt::PlainText);
        reason->setObjectName("nothing_to_cluster");
        reason->setFont(tk_font(12));
        grid->addWidget(reason, 1, 0, Qt::AlignCenter);
        return;
    }
    auto* menu = state->window->menuBar()->addMenu("Download");
    menu->setObjectName("download_menu");
    menu->setFont(tk_font(13));
    QObject::connect(
        menu_entry(menu, "Download to New CSV", "download_new"), &QAction::triggered, state->window,
        [state] { run_handler("Download to New CSV", [&] { downloading_new(*state); }); });
    QObject::connect(menu_entry(menu, "Download to Existing CSV", "download_existing"),
                     &QAction::triggered, state->window, [state] {
                         run_handler("Download to Existing CSV", [&] { downloading_old(*state); });
                     });
    QObject::connect(menu_entry(menu, "Exit", "exit"), &QAction::triggered, state->window,
                     [state] { run_handler("Exit", [&] { state->window->close(); }); });

    state->table = cluster_table(central, cluster_rows(clustering.clusters));
    grid->addWidget(state->table, 1, 0, Qt::AlignCenter);
    auto* select = button(central, "Select for Download", "select_for_download");
    grid->addWidget(select, 2, 0, Qt::AlignCenter);
    QObject::connect(select, &QPushButton::clicked, state->window, [state] {
        run_handler("Select for Download", [&] { select_for_download(*state); });
    });
    auto* explore = button(central, "Explore Hierarchy", "explore_hierarchy");
    grid->addWidget(explore, 3, 0, Qt::AlignCenter);
    QObject::connect(explore, &QPushButton::clicked, state->window, [state] {
        run_handler("Explore Hierarchy", [&] { explore_hierarchy(state->file); });
    });
}

} // namespace

void Clustering_Terms_from_Definition() {
    const auto path =
        ask_open_file(nullptr, "Select a File",
                      {{"Excel Files", "*.xls*"}, {"CSV Files", "*.csv*"}, {"All Files", "*.*"}});
    if (path.empty()) {
        return;
    }
    const auto table = read_table(path);
    // A missing column only shows the popup; the window below is opened regardless.
    if (!table.column_index("Things") || !table.column_index("Definition")) {
        info_popup("Incorrect Format!!!", 14, popup_milliseconds);
    }
    Clustering_Interface(path);
}

// Clustering finishes before any widget exists, and the busy cursor's scope ends with it, so the
// cursor is back to normal before the window appears.
QMainWindow* Clustering_Interface(const std::filesystem::path& file) {
    Clustering clustering;
    {
        BusyCursor busy;
        clustering = temp_clustering(file);
    }
    auto state = std::make_shared<ClusteringWindow>();
    state->file = file;
    auto* window = new QMainWindow;
    state->window = window;
    window->setObjectName("clustering_window");
    // Closing deletes the window and its connections; the lambdas' copies of the state go with
    // them.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Varnelo");
    window->resize(1100, 500);
    auto* central = new QWidget(window);
    window->setCentralWidget(central);
    auto* grid = new QGridLayout(central);
    // The table is as wide as its columns, which leaves no room for margins in 1100 pixels.
    grid->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel("Clustering Similar Terms", central);
    heading->setObjectName("heading");
    heading->setFont(tk_font(18));
    grid->addWidget(heading, 0, 0, Qt::AlignCenter);
    Display(state, grid, clustering);
    // The stretch goes on the first unused row (2 after a reason label, 4 after table and
    // buttons), which keeps the content at the top of the window.
    grid->setRowStretch(grid->rowCount(), 1);
    window->show();
    return window;
}

} // namespace varnelo
