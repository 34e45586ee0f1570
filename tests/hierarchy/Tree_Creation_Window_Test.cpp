/*
 * Drives the relation table window made by Make_Table. It clicks rows, presses select, map and
 * explore_parents, and triggers the download and exit actions. It then checks the message boxes by
 * title and the files written under Results. Pressing select adds the focused row to a selection;
 * download_new writes that selection in the order rows were selected, while download_existing puts
 * it before the file's old rows. The test listener restores the real file dialog after each test,
 * so a replaced one does not leak.
 */
#include "Temp_Folder.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Gui_Test.hpp"
#include "hierarchy/Tree_Creation_Window.hpp"
#include "platform/Files.hpp"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

namespace fs = std::filesystem;
using namespace varnelo::testing;

// One triple for each relation kind the window shows: is, part of and instance of.
const std::vector<RelationTriple> found{{"dog", "is", "domestic animal"},
                                        {"cell wall", "part of", "plant cell"},
                                        {"delhi", "instance of", "city"}};

class RelationTableWindow : public ::testing::Test {
protected:
    RelationTableWindow() : window(Make_Table(found)) {
        tree = widget<QTreeWidget>(window, "relations");
    }

    void click_row(int row) {
        // The click lands on the centre of the row's rectangle in the viewport, so the row gets
        // focus as it would from a user.
        const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    void press(const char* name) { click(widget<QPushButton>(window, name)); }
    void choose(const char* menu_entry) { widget<QAction>(window, menu_entry)->trigger(); }

    // The only file in Results, read back.
    std::string downloaded() {
        // A download must leave exactly one file under Results; with none, an empty string is
        // returned after the failure is recorded.
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(workdir / "Results")) {
            files.push_back(entry.path());
        }
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? "" : read_file(files.front());
    }

    TempFolder workdir{true};
    QMainWindow* window;
    QTreeWidget* tree = nullptr;
};

TEST_F(RelationTableWindow, ShowsEveryRelationUnderItsHeadings) {
    EXPECT_EQ(window->windowTitle(), "Varnelo");
    EXPECT_EQ(window->size(), QSize(900, 580));
    EXPECT_TRUE(label_texts(window).contains("Genus-Species and Whole-Part Relations Discovery"));
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->headerItem()->text(0), "Child");
    EXPECT_EQ(tree->headerItem()->text(2), "Parent");
    EXPECT_EQ(tree->columnWidth(2), 700);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "cell wall");
    EXPECT_EQ(tree->topLevelItem(1)->text(1), "part of");
    EXPECT_EQ(tree->topLevelItem(1)->text(2), "plant cell");
}

TEST_F(RelationTableWindow, SelectingTwiceWarnsAndDownloadsEachRowOnce) {
    // With no row focused, select shows no info box and download_new creates no Results folder.
    press("select");
    choose("download_new");
    EXPECT_TRUE(windows_titled("info").isEmpty()) << "nothing was focused, nothing selected";
    EXPECT_FALSE(fs::exists(workdir / "Results"));

    click_row(2);
    press("select");
    ASSERT_EQ(windows_titled("info").size(), 1);
    EXPECT_EQ(label_texts(windows_titled("info").front()), QStringList{"Selected!"});
    // Selecting the same row again warns and does not add it twice.
    press("select");
    ASSERT_EQ(windows_titled("Warning!").size(), 1);
    EXPECT_EQ(label_texts(windows_titled("Warning!").front()),
              QStringList{"Relation already selected!!"});
    click_row(0);
    press("select");

    choose("download_new");
    // delhi was selected before dog, so it is written first.
    EXPECT_EQ(downloaded(), "Child,Relation,Parent\ndelhi,instance of,city\n"
                            "dog,is,domestic animal\n");
}

TEST_F(RelationTableWindow, DownloadToExistingCsvChecksTheHeading) {
    std::string offered;
    // The replaced dialog hands back the offered path only when the first filter is the CSV one,
    // and an empty path otherwise.
    set_open_file_dialog([&](QWidget*, const std::string&, const std::vector<FileFilter>& f) {
        return f.front().pattern == "*.csv*" ? offered : "";
    });
    const auto good = workdir / "kept.csv";
    const auto bad = workdir / "terms.csv";
    write_file_atomically(good, "Child,Relation,Parent\nold,is,row\n");
    write_file_atomically(bad, "Parent,Relation,Child\nold,is,row\n");

    offered = good.string();
    // Nothing is selected yet, so the chosen file stays as it was.
    choose("download_existing");
    EXPECT_EQ(read_file(good), "Child,Relation,Parent\nold,is,row\n") << "empty selection";

    click_row(1);
    press("select");
    choose("download_existing");
    // The selected row is placed under the heading, ahead of the old row.
    EXPECT_EQ(read_file(good), "Child,Relation,Parent\ncell wall,part of,plant cell\nold,is,row\n");

    // A file whose heading is in another order is left untouched and raises the formatting
    // warning.
    offered = bad.string();
    choose("download_existing");
    EXPECT_EQ(read_file(bad), "Parent,Relation,Child\nold,is,row\n");
    ASSERT_EQ(windows_titled("Warning!").size(), 1);
    EXPECT_EQ(label_texts(windows_titled("Warning!").front()),
              QStringList{"CSV file not properly formatted!!!"});
}

TEST_F(RelationTableWindow, MappingTakesTheFocusedRowIntoTheSelectionQuietly) {
    click_row(1);
    // map puts the focused row into the selection without an info box. That is why a later select
    // on it warns.
    press("map");
    EXPECT_TRUE(windows_titled("info").isEmpty());
    QWidget* mapping = nullptr;
    for (auto* w : windows_titled("Varnelo")) {
        if (w->findChild<QPushButton*>("create_map") != nullptr) {
            mapping = w;
        }
    }
    ASSERT_NE(mapping, nullptr) << "no mapping window";
    EXPECT_TRUE(label_texts(mapping).contains("Mapping with Knowledge Resources"));

    press("select");
    EXPECT_EQ(windows_titled("Warning!").size(), 1) << "the mapped row is in the selection";
    choose("download_new");
    EXPECT_EQ(downloaded(), "Child,Relation,Parent\ncell wall,part of,plant cell\n");
}

TEST_F(RelationTableWindow, ExploreParentsOpensTheTermsOfTheSelectedParents) {
    QPointer<QWidget> exploration;
    QStringList terms;
    // The exploration window holds the click until it is closed, as the expert would.
    QTimer::singleShot(0, [&] {
        for (auto* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "term_exploration" && w->isVisible()) {
                exploration = w;
            }
        }
        ASSERT_NE(exploration, nullptr) << "no term exploration window";
        for (auto* box : exploration->findChildren<QCheckBox*>()) {
            terms << box->objectName();
        }
        exploration->close();
    });
    click_row(0);
    press("explore_parents");
    settle();
    EXPECT_TRUE(terms.contains("term:domestic animal")) << terms.join(", ").toStdString();
    // Check box names take the form term: followed by the parent, and only the focused row's
    // parent is offered.
    EXPECT_FALSE(terms.contains("term:plant cell")) << "only the selected row's parent";
    EXPECT_TRUE(windows_titled("info").isEmpty());
}

TEST_F(RelationTableWindow, ExitClosesOnlyThisWindow) {
    // exit on the first window must leave the second one, which holds no rows.
    QMainWindow* other = Make_Table({});
    choose("exit");
    settle();
    EXPECT_EQ(windows_titled("Varnelo"), QList<QWidget*>{other});
    EXPECT_EQ(widget<QTreeWidget>(other, "relations")->topLevelItemCount(), 0);
}

} // namespace
} // namespace varnelo
