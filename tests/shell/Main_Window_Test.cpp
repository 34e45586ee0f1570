#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "shell/GUI_functions.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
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
    void add_dictionary(const std::string& name) {
        std::filesystem::create_directories("Dictionaries");
        write_file_atomically(std::filesystem::path("Dictionaries") / name, R"({"PREFIX": {}})");
    }
    testing::TempFolder workdir{true};
};

TEST_F(MainWindowTest, EmptyFolderPlacesTheButtonsAtTheTop) {
    MainWindow* main = Annotator_window();
    QApplication::setActiveWindow(main->window);
    QApplication::processEvents();
    EXPECT_EQ(main->window->windowTitle(), "Varnelo");
    EXPECT_EQ(main->window->size(), QSize(1400, 800));
    EXPECT_TRUE(main->boxes.empty());
    EXPECT_EQ(main->add_new->pos(), QPoint(1150, 120));
    EXPECT_EQ(main->delete_button->pos(), QPoint(1250, 120));
    EXPECT_EQ(main->refresh->pos(), QPoint(1200, 170));
    EXPECT_EQ(main->text_box->toPlainText(), text_box_placeholder);
}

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
        EXPECT_EQ(main->boxes[i]->text().replace('\n', ' '), expected);
        EXPECT_TRUE(main->boxes[i]->text().contains('\n'));
    }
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
    EXPECT_EQ(main->menu_entries.size(), 11u);
}

TEST_F(MainWindowTest, PlaceholderGoesOnFirstFocusAndTypedTextStays) {
    MainWindow* main = Annotator_window();
    QApplication::setActiveWindow(main->window);
    main->text_box->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(main->text_box->toPlainText(), "");
    QTest::keyClicks(main->text_box, "Cells divide.");
    main->add_new->setFocus();
    main->text_box->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(main->text_box->toPlainText(), "Cells divide.");
}

TEST_F(MainWindowTest, DeleteRemovesTickedFilesAndRebuildsWithNothingTicked) {
    add_dictionary("a (1).json");
    add_dictionary("b (1).json");
    MainWindow* main = Annotator_window();
    main->text_box->setPlainText("typed text");

    // Nothing ticked: no file goes, but the window is rebuilt and the text is lost.
    QPointer<QMainWindow> old = main->window;
    MainWindow* rebuilt = Delete(*main);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(list_folder("Dictionaries").size(), 2u);
    EXPECT_EQ(rebuilt->users.size(), 2u);
    EXPECT_EQ(rebuilt->check(), (std::vector<int>{0, 0}));
    EXPECT_NE(rebuilt->text_box->toPlainText(), "typed text");

    const auto target = rebuilt->users[0];
    rebuilt->boxes[0]->setChecked(true);
    MainWindow* after = Delete(*rebuilt);
    EXPECT_EQ(after->users.size(), 1u);
    const auto left = list_folder("Dictionaries");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0], target);
}

} // namespace
} // namespace varnelo
