/*
 * Drives the Qt clustering window with simulated mouse clicks. The fixture replaces the open-file
 * dialog with a lambda that records its title and filters and returns chosen. It opens the window
 * on the terms fixture and has helpers that click rows and menu entries, list the Results folder
 * and read the "info" notices. The tests cover layout, picking and selecting clusters, downloading
 * to a new stamped file or before the rows of an existing one, hierarchy exploration, exit and the
 * case with too few definitions. ClusteringEntry reaches the same window from the main window's
 * "Discover Hierarchy" menu.
 */
#include "Temp_Folder.hpp"
#include "clustering/Clustering_Window.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Gui_Test.hpp"
#include "platform/Files.hpp"
#include "shell/GUI_functions.hpp"

#include <QAction>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace varnelo {
namespace {

using testing::click;
using testing::label_texts;
using testing::settle;
using testing::widget;
using testing::windows_titled;

const std::filesystem::path terms_csv = VARNELO_FIXTURES "/clustering/terms.csv";

class ClusteringWindow : public ::testing::Test {
protected:
    // Members, including workdir, are built before this body runs, so "Results" is created
    // relative to the current directory only after workdir exists.
    ClusteringWindow() {
        std::filesystem::create_directory("Results");
        // The stub shows no dialog. It records what would have been shown, and clearing chosen
        // makes it return an empty path, which the tests treat as a cancelled dialog.
        set_open_file_dialog(
            [this](QWidget*, const std::string& title, const std::vector<FileFilter>& filters) {
                dialog_title = title;
                for (const auto& f : filters) {
                    dialog_filters.push_back(f.name + " " + f.pattern);
                }
                return chosen;
            });
    }

    // Sets table, which pick_row and row_values use, so each test opens the window before calling
    // them.
    QMainWindow* open() {
        auto* window = Clustering_Interface(terms_csv);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        table = widget<QTreeWidget>(window, "clusters");
        return window;
    }

    // A click on the row, as the user picks a cluster.
    void pick_row(int row) {
        auto* item = table->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        // Clicks the middle of the row's rectangle on screen, and processing events lets the
        // selection land before the next click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualItemRect(item).center());
        QApplication::processEvents();
    }

    // Opens a menu from the window's menu bar and clicks one of its entries, as the user does.
    static void choose(QMainWindow* window, QMenu* menu, QAction* entry) {
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(entry, nullptr);
        auto* bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(menu->menuAction()).center());
        QApplication::processEvents();
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(entry).center());
        settle();
    }

    // Entries of the download menu are found by object name, such as "download_new" or "exit".
    static void choose(QMainWindow* window, const QString& entry) {
        auto* menu = widget<QMenu>(window, "download_menu");
        choose(window, menu, menu->findChild<QAction*>(entry));
    }

    QStringList row_values(int row) const {
        return {table->topLevelItem(row)->text(0), table->topLevelItem(row)->text(1)};
    }

    // Directory order is unspecified, so callers check only the count, or the file when there is a
    // single one.
    static std::vector<std::filesystem::path> results() {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator("Results")) {
            files.push_back(entry.path());
        }
        return files;
    }

    // What the "info" notices on screen say.
    static QStringList info_texts() {
        QStringList texts;
        for (auto* notice : windows_titled("info")) {
            texts << label_texts(notice);
        }
        return texts;
    }

    // Always quotes the members column. Single-term clusters are written bare, so the comparison
    // below strips quotes from both sides.
    static QString csv_line(const QStringList& values) {
        return values[0] + ",\"" + values[1] + "\"\n";
    }

    testing::TempFolder workdir{true};
    QTreeWidget* table = nullptr;
    std::string chosen;
    std::string dialog_title;
    std::vector<std::string> dialog_filters;
};

TEST_F(ClusteringWindow, ListsEveryClusterOfTheFileUnderItsHeading) {
    auto* window = open();
    EXPECT_EQ(window->windowTitle(), "Varnelo");
    // The window size and the two column widths are fixed values that the window sets.
    EXPECT_EQ(window->size(), QSize(1100, 500));
    EXPECT_TRUE(label_texts(window).contains("Clustering Similar Terms"));
    EXPECT_EQ(table->headerItem()->text(0), "Cluster Number");
    EXPECT_EQ(table->headerItem()->text(1), "Members");
    EXPECT_EQ(table->columnWidth(0), 95);
    EXPECT_EQ(table->columnWidth(1), 1000);

    // 13 records: three to five clusters, numbered from 0, and every term in one of them.
    const int rows = table->topLevelItemCount();
    EXPECT_GE(rows, 3);
    EXPECT_LE(rows, 5);
    QStringList terms;
    for (int r = 0; r < rows; ++r) {
        EXPECT_EQ(table->topLevelItem(r)->text(0), QString::number(r));
        terms << table->topLevelItem(r)->text(1).split(", ");
    }
    terms.sort();
    EXPECT_EQ(terms,
              QStringList({"bank", "bank", "creek", "delta", "enzyme", "estuary", "hormone",
                           "kinase", "receptor", "ribosome", "river", "rivière", "tributary"}));
    EXPECT_EQ(widget<QPushButton>(window, "select_for_download")->text(), "Select for Download");
}

TEST_F(ClusteringWindow, SelectsAPickedClusterOnceAndWarnsTheSecondTime) {
    auto* window = open();
    auto* select = widget<QPushButton>(window, "select_for_download");
    click(select);
    // With no row picked, the select button must raise no notice.
    EXPECT_TRUE(windows_titled("info").isEmpty()) << "nothing picked, nothing selected";

    pick_row(1);
    click(select);
    EXPECT_EQ(info_texts(), QStringList{"Selected!"});

    // Selecting the same cluster again warns, parented to the window, and adds no second
    // "Selected!".
    click(select);
    const auto warnings = windows_titled("Warning!");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.front()->parentWidget(), window);
    EXPECT_EQ(label_texts(warnings.front()), QStringList{"Cluster already selected!!"});
    EXPECT_EQ(info_texts(), QStringList{"Selected!"});
}

TEST_F(ClusteringWindow, DownloadsTheSelectionToANewStampedFileInResults) {
    auto* window = open();
    // With nothing selected, downloading writes no file and shows no notice.
    choose(window, "download_new");
    EXPECT_TRUE(results().empty()) << "an empty selection writes nothing";
    EXPECT_TRUE(info_texts().isEmpty());

    // Rows 2 and 0 are selected in that order, and the file must keep that order rather than the
    // table order.
    pick_row(2);
    click(widget<QPushButton>(window, "select_for_download"));
    pick_row(0);
    click(widget<QPushButton>(window, "select_for_download"));
    choose(window, "download_new");

    const auto files = results();
    ASSERT_EQ(files.size(), 1u);
    // The file name is six digits of time and eight digits of date.
    EXPECT_TRUE(QRegularExpression(R"(^Varnelo_Clusters_\d{6}_\d{8}\.csv$)")
                    .match(QString::fromStdString(files[0].filename().string()))
                    .hasMatch())
        << files[0];
    const QString content = QString::fromStdString(read_file(files[0]));
    const QString expected =
        "Cluster Number,Members\n" + csv_line(row_values(2)) + csv_line(row_values(0));
    // A cluster of one term needs no quotes.
    EXPECT_EQ(QString(content).remove('"'), QString(expected).remove('"'));
    EXPECT_TRUE(info_texts().contains("downloaded"));
}

TEST_F(ClusteringWindow, AppendsTheSelectionBeforeTheRowsOfAnExistingFile) {
    const auto existing = workdir / "old clusters.csv";
    write_file_atomically(existing, "Cluster Number,Members\n9,\"old, terms\"\n");
    chosen = existing.string();
    auto* window = open();
    pick_row(1);
    click(widget<QPushButton>(window, "select_for_download"));
    choose(window, "download_existing");

    EXPECT_EQ(dialog_title, "Select a File");
    EXPECT_EQ(dialog_filters, (std::vector<std::string>{"CSV Files *.csv*", "All Files *.*"}));
    const QString content = QString::fromStdString(read_file(existing));
    // The new row follows the header and the old row stays last, so the file has exactly three
    // lines.
    EXPECT_TRUE(content.startsWith("Cluster Number,Members\n" + row_values(1)[0] + ","));
    EXPECT_TRUE(content.endsWith("\n9,\"old, terms\"\n")) << content.toStdString();
    EXPECT_EQ(content.count('\n'), 3);
    EXPECT_TRUE(info_texts().contains("downloaded"));
}

TEST_F(ClusteringWindow, LeavesAnExistingFileAloneWhenItsHeaderDiffersOrTheDialogIsCancelled) {
    const auto other = workdir / "relations.csv";
    const std::string relations = "Child,Relation,Parent\ncell,is,unit\n";
    write_file_atomically(other, relations);
    auto* window = open();
    pick_row(0);
    click(widget<QPushButton>(window, "select_for_download"));

    chosen = other.string();
    // The file's header is not the cluster header, so a warning appears and the file is not
    // touched.
    choose(window, "download_existing");
    EXPECT_EQ(read_file(other), relations);
    const auto warnings = windows_titled("Warning!");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(label_texts(warnings.front()), QStringList{"File not properly formatted!!!"});

    chosen.clear();
    const auto popups = windows_titled("info").size();
    // A cancelled dialog must show no new notice and must leave the file unchanged.
    choose(window, "download_existing");
    EXPECT_EQ(windows_titled("info").size(), popups);
    EXPECT_EQ(read_file(other), relations);
}

TEST_F(ClusteringWindow, ExploreHierarchyOpensTheRelationsOfEveryDefinitionWhateverIsPicked) {
    // Stored definitions begin with their copula, as the definition chooser writes them.
    std::string stored = read_file(terms_csv);
    // keep is how many leading commas and quotes to skip: 1 for ",a " and 2 for ",\"a ". That
    // places "is " just before the article.
    for (const std::string opening : {",a ", ",\"a ", ",an ", ",the "}) {
        const auto keep = opening.find_first_not_of(",\"");
        for (auto at = stored.find(opening); at != std::string::npos;
             at = stored.find(opening, at + 1)) {
            stored.insert(at + keep, "is ");
        }
    }
    write_file_atomically("stored.csv", stored);
    auto* window = Clustering_Interface("stored.csv");
    table = widget<QTreeWidget>(window, "clusters");
    const auto relation_rows = [](QWidget* table_window) {
        QStringList rows;
        auto* tree = table_window->findChild<QTreeWidget*>("relations");
        for (int i = 0; tree != nullptr && i < tree->topLevelItemCount(); ++i) {
            rows << tree->topLevelItem(i)->text(0) + "|" + tree->topLevelItem(i)->text(2);
        }
        return rows;
    };
    const auto relation_windows = [] {
        QList<QWidget*> found;
        for (auto* w : windows_titled("Varnelo")) {
            if (w->findChild<QTreeWidget*>("relations") != nullptr) {
                found << w;
            }
        }
        return found;
    };
    // Explore is clicked once with no row picked and once with row 1 picked. Both clicks open a
    // relations window with the same rows.
    click(widget<QPushButton>(window, "explore_hierarchy"));
    pick_row(1);
    click(widget<QPushButton>(window, "explore_hierarchy"));
    const auto opened = relation_windows();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_FALSE(relation_rows(opened[0]).isEmpty());
    EXPECT_EQ(relation_rows(opened[0]), relation_rows(opened[1]));
}

TEST_F(ClusteringWindow, ExitClosesTheWindow) {
    QPointer<QMainWindow> window = open();
    choose(window, "exit");
    // QPointer turns null only when the window object is deleted, so exit must destroy the window,
    // not just hide it.
    EXPECT_TRUE(window.isNull());
}

TEST_F(ClusteringWindow, SaysInOneLineWhenThereIsNothingToCluster) {
    const auto few = workdir / "few.csv";
    write_file_atomically(few, "Things,Definition\ncell,a unit of life\nwall,a rigid layer\n");
    auto* window = Clustering_Interface(few);
    EXPECT_EQ(label_texts(window),
              QStringList({"Clustering Similar Terms",
                           "Nothing to cluster: the file holds 2 definitions, and at least 8 are "
                           "needed."}));
    // With nothing to cluster, the window shows only the heading and the reason, with no table and
    // no buttons.
    EXPECT_EQ(window->findChild<QTreeWidget*>(), nullptr);
    EXPECT_EQ(window->findChild<QPushButton*>(), nullptr);
}

class ClusteringEntry : public ClusteringWindow {
protected:
    // The main window's "Discover Hierarchy" entry that clusters a saved definitions file.
    void choose_entry() {
        MainWindow* main = Annotator_window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main->window));
        QMenu* discover = nullptr;
        for (auto* action : main->window->menuBar()->actions()) {
            if (action->text() == "Discover Hierarchy") {
                discover = action->menu();
            }
        }
        ASSERT_NE(discover, nullptr);
        ASSERT_FALSE(discover->actions().isEmpty());
        EXPECT_EQ(discover->actions().back()->text(), "Cluster Terms from Saved Definitions CSV");
        choose(main->window, discover, discover->actions().back());
    }

    // Finds the clustering window by object name among visible top-level widgets, and returns null
    // when none is open.
    static QMainWindow* clustering_window() {
        for (auto* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "clustering_window" && w->isVisible()) {
                return qobject_cast<QMainWindow*>(w);
            }
        }
        return nullptr;
    }
};

TEST_F(ClusteringEntry, OpensTheClusteringOfTheChosenTermsFile) {
    chosen = terms_csv.string();
    choose_entry();
    EXPECT_EQ(dialog_title, "Select a File");
    // This dialog also offers Excel files, listed first, unlike the download dialog.
    EXPECT_EQ(dialog_filters, (std::vector<std::string>{"Excel Files *.xls*", "CSV Files *.csv*",
                                                        "All Files *.*"}));
    auto* window = clustering_window();
    ASSERT_NE(window, nullptr);
    EXPECT_GE(widget<QTreeWidget>(window, "clusters")->topLevelItemCount(), 3);
    EXPECT_TRUE(info_texts().isEmpty());
}

TEST_F(ClusteringEntry, SaysIncorrectFormatWithoutTheTermColumnsAndGoesOnAllTheSame) {
    const auto renamed = workdir / "renamed.csv";
    std::string content = read_file(terms_csv);
    // content.find(',') is the length of the header's first cell, so only that cell is replaced
    // with "Term".
    content.replace(0, content.find(','), "Term");
    write_file_atomically(renamed, content);
    chosen = renamed.string();
    choose_entry();
    const auto notices = windows_titled("info");
    ASSERT_EQ(notices.size(), 1);
    auto* message = widget<QLabel>(notices.front(), "message");
    EXPECT_EQ(message->text(), "Incorrect Format!!!");
    // The notice is shown in 14-point text, yet the window still opens and clusters.
    EXPECT_EQ(message->font().pointSize(), 14);
    // The terms are still read by position.
    ASSERT_NE(clustering_window(), nullptr);
    EXPECT_GE(widget<QTreeWidget>(clustering_window(), "clusters")->topLevelItemCount(), 3);
}

TEST_F(ClusteringEntry, DoesNothingWhenTheDialogIsCancelled) {
    // chosen is empty here, so the cancelled dialog must open no window and show no notice.
    choose_entry();
    EXPECT_EQ(clustering_window(), nullptr);
    EXPECT_TRUE(info_texts().isEmpty());
}

} // namespace
} // namespace varnelo
