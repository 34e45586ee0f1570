/*
 * Drives the Discovery entries of the main window's menu with the open-file dialog replaced by a
 * stub. The stub writes the dialog's title and filters into dialog and returns whatever chosen
 * holds; an empty chosen stands for a cancelled dialog. choose triggers an entry and settles
 * events. relation_rows_shown reads the first three columns of the single open relation table, and
 * close_relation_tables closes every Varnelo window except the main one, so the next entry's table
 * is the only one found.
 */
#include "Temp_Folder.hpp"
#include "annotation/Entry_Points_Window.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Gui_Test.hpp"
#include "platform/Files.hpp"
#include "shell/GUI_functions.hpp"

#include <QAction>
#include <QMainWindow>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

namespace fs = std::filesystem;
using namespace varnelo::testing;

class DiscoveryMenu : public ::testing::Test {
protected:
    // workdir is declared before main, so the working folder is in place before the main window is
    // built.
    DiscoveryMenu() : main(Annotator_window()) {
        set_open_file_dialog(
            [this](QWidget*, const std::string& title, const std::vector<FileFilter>& filters) {
                dialog = title;
                for (const auto& f : filters) {
                    dialog += " | " + f.name + " " + f.pattern;
                }
                // The value is read when the dialog opens, so tests set chosen before calling
                // choose.
                return chosen;
            });
    }

    void choose(const char* entry) {
        main->menu_entries.at(entry)->trigger();
        settle();
    }

    // The rows of the one relation table window that is open.
    std::vector<std::vector<std::string>> relation_rows_shown() {
        std::vector<std::vector<std::string>> rows;
        QTreeWidget* tree = nullptr;
        for (auto* w : windows_titled("Varnelo")) {
            if (auto* t = w->findChild<QTreeWidget*>("relations")) {
                // The main window shares the title, so tables are found by their child named
                // relations.
                EXPECT_EQ(tree, nullptr) << "more than one relation table";
                tree = t;
            }
        }
        EXPECT_NE(tree, nullptr) << "no relation table";
        // The tree check turns a missing table into an empty list after the failure has been
        // recorded.
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
            const auto* item = tree->topLevelItem(i);
            rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(),
                            item->text(2).toStdString()});
        }
        return rows;
    }

    void close_relation_tables() {
        for (auto* w : windows_titled("Varnelo")) {
            if (w != main->window) {
                w->close();
            }
        }
        settle();
    }

    TempFolder workdir{true};
    MainWindow* main;
    std::string chosen;
    std::string dialog;
};

TEST_F(DiscoveryMenu, TriplesFromAWorkbookAndACancelledDialog) {
    // The workbook is copied without an extension into a folder whose name contains ".xls", and
    // the test expects its rows to be read anyway.
    fs::create_directories(workdir / "old.xls.d");
    fs::copy_file(VARNELO_FIXTURES "/tables/terms.xlsx", workdir / "old.xls.d" / "terms");
    chosen = (workdir / "old.xls.d" / "terms").string();
    choose("Visualize & Explore triples from CSV");
    // The dialog string holds the title first, then each filter's name and pattern in order.
    EXPECT_EQ(dialog, "Select a File | Excel Files *.xls* | CSV Files *.csv* | All Files *.*");
    const auto rows = relation_rows_shown();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"nucleus", "", "2"}));

    close_relation_tables();
    // Now the stub returns an empty path, as a cancelled dialog would, and no table opens.
    chosen.clear();
    choose("Visualize & Explore triples from CSV");
    EXPECT_TRUE(relation_rows_shown().empty());
}

TEST_F(DiscoveryMenu, DefinitionsNeedADefinitionColumn) {
    write_file_atomically(workdir / "terms.csv", "Things,Meaning\ndog,a domestic animal\n");
    chosen = (workdir / "terms.csv").string();
    choose("Discover Class/Instance Hierarchy from Saved Definitions CSV");
    ASSERT_EQ(windows_titled("info").size(), 1);
    // The heading Meaning stands where Definition is expected, which gives the format warning and
    // no table window.
    EXPECT_EQ(label_texts(windows_titled("info").front()), QStringList{"Incorrect Format!!!"});
    EXPECT_EQ(windows_titled("Varnelo"), QList<QWidget*>{main->window});

    chosen.clear();
    choose("Discover Class/Instance Hierarchy from Saved Definitions CSV");
    EXPECT_EQ(windows_titled("Varnelo"), QList<QWidget*>{main->window});
}

TEST_F(DiscoveryMenu, MappingFromCsvOpensTheMappingWindowOnlyForAChosenFile) {
    // chosen is still empty here, so no mapping window opens.
    choose("Mapping from CSV");
    EXPECT_EQ(windows_titled("Varnelo"), QList<QWidget*>{main->window});

    write_file_atomically(workdir / "relations.csv", "Child,Relation,Parent\ncell,is,unit\n");
    chosen = (workdir / "relations.csv").string();
    choose("Mapping from CSV");
    auto windows = windows_titled("Varnelo");
    ASSERT_EQ(windows.size(), 2);
    windows.removeOne(main->window);
    EXPECT_TRUE(label_texts(windows.front()).contains("Mapping with Knowledge Resources"));
}

// The real tagger decides the word classes here, so only relations it cannot miss are checked.
// In a definition the first copula of the list wins: "is a" before "is part of".
TEST_F(DiscoveryMenu, RelationsOfSavedDefinitionsAndOfTheText) {
    write_file_atomically(workdir / "terms.csv",
                          "Things,Definition,No. of Occurences,Synonyms\n"
                          "Mitochondrion,An organelle is a part of the cell.,1,\n"
                          "Ribosome,A ribosome is a small particle.,1,\n");
    chosen = (workdir / "terms.csv").string();
    choose("Discover Class/Instance Hierarchy from Saved Definitions CSV");
    // The article after the copula is dropped from each object, so "a part of the cell" becomes
    // "part of the cell".
    EXPECT_EQ(relation_rows_shown(),
              (std::vector<std::vector<std::string>>{{"Mitochondrion", "is", "part of the cell"},
                                                     {"Ribosome", "is", "small particle"}}));
    close_relation_tables();

    main->text_box->setPlainText("Cells contain organelles such as mitochondria and ribosomes.");
    choose("Discover Class/Instance Hierarchy from text");
    // "such as" makes each listed item an "is" child of the noun before it, in text order.
    EXPECT_EQ(relation_rows_shown(),
              (std::vector<std::vector<std::string>>{{"mitochondria", "is", "organelles"},
                                                     {"ribosomes", "is", "organelles"}}));
}

} // namespace
} // namespace varnelo
