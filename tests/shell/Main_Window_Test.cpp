/*
 * Tests the main annotation window: where its widgets sit for a given number of dictionary files,
 * its menus, and the text box placeholder. Clicking delete, refresh or clear closes the shown
 * window and opens a new one. shown_main_window finds that replacement and fails if more or fewer
 * than one is found.
 */
#include "Temp_Folder.hpp"
#include "gui/Gui_Test.hpp"
#include "platform/Files.hpp"
#include "shell/GUI_functions.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // Writes a minimal dictionary under a relative Dictionaries path, which Annotator_window is
    // expected to list.
    void add_dictionary(const std::string& name) {
        std::filesystem::create_directories("Dictionaries");
        write_file_atomically(std::filesystem::path("Dictionaries") / name, R"({"PREFIX": {}})");
    }
    testing::TempFolder workdir{true};
};

TEST_F(MainWindowTest, EmptyFolderPlacesTheButtonsAtTheTop) {
    MainWindow* main = Annotator_window();
    // Activates the window and processes events, so the placeholder check runs against the settled
    // window.
    QApplication::setActiveWindow(main->window);
    QApplication::processEvents();
    EXPECT_EQ(main->window->windowTitle(), "Varnelo");
    EXPECT_EQ(main->window->size(), QSize(1400, 800));
    EXPECT_TRUE(main->boxes.empty());
    EXPECT_EQ(main->add_new->pos(), QPoint(1150, 120));
    EXPECT_EQ(main->delete_button->pos(), QPoint(1250, 120));
    EXPECT_EQ(main->refresh->pos(), QPoint(1200, 170));
    // The placeholder shows while the text box has never had focus.
    EXPECT_EQ(main->text_box->toPlainText(), text_box_placeholder);
}

// Ten boxes 50 pixels apart run from y 100 to 100 + 9 × 50 = 550. add_new sits 70 below the last
// box and refresh another 50 below; with no boxes they sit at 120 and 170.
TEST_F(MainWindowTest, TenResourcesStackTheBoxesAndPushTheButtonsDown) {
    for (int i = 0; i < 10; ++i) {
        add_dictionary("resource number " + std::to_string(i) + " with a long name (" +
                       std::to_string(i) + ").json");
    }
    MainWindow* main = Annotator_window();
    ASSERT_EQ(main->boxes.size(), 10u);
    EXPECT_EQ(main->boxes.front()->pos(), QPoint(1250, 100));
    EXPECT_EQ(main->boxes.back()->pos(), QPoint(1250, 550));
    EXPECT_EQ(main->add_new->pos().y(), 620);
    EXPECT_EQ(main->refresh->pos().y(), 670);
    for (std::size_t i = 0; i < 10; ++i) {
        // Labels drop ".json" and wrap at 25 characters, in the folder's own order.
        QString expected = QString::fromStdString(main->users[i]).remove(".json");
        // Wrapping puts a newline where a space was, so replacing newlines with spaces gives back
        // the file name without ".json".
        EXPECT_EQ(main->boxes[i]->text().replace('\n', ' '), expected);
        EXPECT_TRUE(main->boxes[i]->text().contains('\n'));
    }
    // check returns one 0 for each unticked box, in box order.
    EXPECT_EQ(main->check(), std::vector<int>(10, 0));
}

TEST_F(MainWindowTest, MenuBarHasItsFiveCascadesInOrder) {
    MainWindow* main = Annotator_window();
    QStringList titles;
    for (auto* action : main->window->menuBar()->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList{"Annotate", "Explore Text", "Discover Hierarchy", "Mapping",
                                   "Query KG"}));
    auto* explore = main->window->menuBar()->actions()[1]->menu();
    QStringList entries;
    for (auto* action : explore->actions()) {
        entries << action->text();
    }
    EXPECT_EQ(entries, (QStringList{"POS of Terms", "Extract Classes", "Extract Relations",
                                    "Extract Instances"}));
    // menu_entries holds 11 entries across all the cascades, not just Explore Text.
    EXPECT_EQ(main->menu_entries.size(), 11u);
}

TEST_F(MainWindowTest, PlaceholderGoesOnFirstFocusAndTypedTextStays) {
    MainWindow* main = Annotator_window();
    QApplication::setActiveWindow(main->window);
    main->text_box->setFocus();
    QApplication::processEvents();
    // The first focus clears the placeholder.
    EXPECT_EQ(main->text_box->toPlainText(), "");
    QTest::keyClicks(main->text_box, "Cells divide.");
    // Moving focus away and back must not bring the placeholder back over typed text.
    main->add_new->setFocus();
    main->text_box->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(main->text_box->toPlainText(), "Cells divide.");
}

// The main window on screen now: the buttons below replace the window they sit in.
QMainWindow* shown_main_window() {
    // settle lets the old window close and its replacement appear before the search.
    testing::settle();
    QMainWindow* shown = nullptr;
    for (auto* w : testing::windows_titled("Varnelo")) {
        if (auto* m = qobject_cast<QMainWindow*>(w)) {
            EXPECT_EQ(shown, nullptr) << "two main windows are shown";
            shown = m;
        }
    }
    EXPECT_NE(shown, nullptr);
    return shown;
}

QStringList box_labels(const QMainWindow* window) {
    QStringList labels;
    for (auto* box : window->findChildren<QCheckBox*>()) {
        labels << box->text();
    }
    return labels;
}

QStringList ticked(const QMainWindow* window) {
    QStringList labels;
    for (auto* box : window->findChildren<QCheckBox*>()) {
        if (box->isChecked()) {
            labels << box->text();
        }
    }
    return labels;
}

TEST_F(MainWindowTest, DeleteRemovesOnlyTheTickedFilesAndRebuildsTheList) {
    add_dictionary("a (1).json");
    add_dictionary("b (1).json");
    // QPointer turns null once the window is deleted, which lets the test see that it was
    // replaced.
    QPointer<QMainWindow> first = Annotator_window()->window;
    QTest::keyClicks(testing::widget<QTextEdit>(first, "text_box"), "typed text");

    // Nothing ticked: no file goes, but the window is rebuilt and the text is lost.
    testing::click(testing::widget<QPushButton>(first, "delete"));
    QMainWindow* rebuilt = shown_main_window();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(list_folder("Dictionaries").size(), 2u);
    EXPECT_EQ(box_labels(rebuilt).size(), 2);
    EXPECT_TRUE(ticked(rebuilt).isEmpty());
    EXPECT_EQ(testing::widget<QTextEdit>(rebuilt, "text_box")->toPlainText(), text_box_placeholder);

    // resource_0 is the object name of the first box in the rebuilt list.
    auto* first_box = testing::widget<QCheckBox>(rebuilt, "resource_0");
    const auto gone = first_box->text();
    testing::click(first_box);
    ASSERT_EQ(ticked(rebuilt), QStringList{gone});
    testing::click(testing::widget<QPushButton>(rebuilt, "delete"));
    QMainWindow* after = shown_main_window();
    const QStringList left = box_labels(after);
    ASSERT_EQ(left.size(), 1);
    EXPECT_NE(left.front(), gone);
    // The one file left is exactly the remaining label with ".json" added back.
    EXPECT_EQ(list_folder("Dictionaries"),
              std::vector<std::string>{left.front().toStdString() + ".json"});
}

TEST_F(MainWindowTest, RefreshListsNewFilesAndClearEmptiesTextAndTicks) {
    add_dictionary("a (1).json");
    QMainWindow* window = Annotator_window()->window;
    // The tick is placed before the second file is added; the next check shows the open window
    // does not notice the new file by itself.
    testing::click(testing::widget<QCheckBox>(window, "resource_0"));
    add_dictionary("b (2).json");
    EXPECT_EQ(box_labels(window).size(), 1);

    // Refresh rebuilds the window, which lists both files and drops the earlier tick.
    testing::click(testing::widget<QPushButton>(window, "refresh"));
    window = shown_main_window();
    QStringList labels = box_labels(window);
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"a (1)", "b (2)"}));
    EXPECT_TRUE(ticked(window).isEmpty());

    auto* text = testing::widget<QTextEdit>(window, "text_box");
    QApplication::setActiveWindow(window);
    // A click focuses the box and clears the placeholder, so the typed text stands alone.
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    QTest::keyClicks(text, "Cells divide.");
    EXPECT_EQ(text->toPlainText(), "Cells divide.");
    testing::click(testing::widget<QCheckBox>(window, "resource_1"));
    // clear resets the text to the placeholder and drops the ticks, but deletes no files.
    testing::click(testing::widget<QPushButton>(window, "clear"));
    window = shown_main_window();
    EXPECT_EQ(testing::widget<QTextEdit>(window, "text_box")->toPlainText(), text_box_placeholder);
    EXPECT_TRUE(ticked(window).isEmpty());
    EXPECT_EQ(list_folder("Dictionaries").size(), 2u);
}

// These object names are what the other tests use to find widgets.
TEST_F(MainWindowTest, EveryButtonAndBoxCanBeFoundByName) {
    add_dictionary("a (1).json");
    QMainWindow* window = Annotator_window()->window;
    for (const char* name : {"add_new", "delete", "refresh", "upload_text", "clear"}) {
        EXPECT_TRUE(testing::widget<QPushButton>(window, name)->isVisible()) << name;
    }
    EXPECT_EQ(testing::widget<QCheckBox>(window, "resource_0")->text(), "a (1)");
    EXPECT_EQ(testing::widget<QMenu>(window, "explore_text_menu")->title(), "Explore Text");
}

} // namespace
} // namespace varnelo
