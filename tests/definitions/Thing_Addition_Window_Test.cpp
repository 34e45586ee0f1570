#include "Loopback_Site.hpp"
#include "Temp_Folder.hpp"
#include "definitions/Thing_Addition_Window.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Gui_Test.hpp"
#include "gui/Settings_Store.hpp"
#include "platform/Files.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

using testing::click;
using testing::label_texts;
using testing::settle;
using testing::widget;

// Row and column of a widget in the grid of the panel it was placed on (through the holder
// that pads it, if any).
std::pair<int, int> cell_of(QWidget* w) {
    for (QWidget* placed = w; placed != nullptr; placed = placed->parentWidget()) {
        auto* parent = placed->parentWidget();
        auto* grid = parent != nullptr ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
        if (grid != nullptr && grid->indexOf(placed) >= 0) {
            int row = 0, column = 0, row_span = 0, column_span = 0;
            grid->getItemPosition(grid->indexOf(placed), &row, &column, &row_span, &column_span);
            return {row, column};
        }
    }
    ADD_FAILURE() << "not in a grid";
    return {-1, -1};
}

QStringList check_box_texts(const QWidget* root) {
    QStringList texts;
    for (auto* box : root->findChildren<QCheckBox*>()) {
        texts << box->text();
    }
    return texts;
}

class TermExploration : public ::testing::Test {
protected:
    TermExploration() { empty_term_table(term_table()); }

    QWidget* open(const std::vector<std::string>& terms, const OccurrenceCounts& counts,
                  const std::string& type_label, const std::string& text) {
        QWidget* window = open_term_exploration(terms, counts, type_label, text);
        settle();
        return window;
    }

    // Picks a menu entry with the mouse: the menu bar's cascade, then the entry.
    static void choose_from_menu(QWidget* window, const char* entry) {
        auto* bar = static_cast<QMainWindow*>(window)->menuBar();
        auto* menu = widget<QMenu>(window, "download_menu");
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        settle();
        ASSERT_TRUE(menu->isVisible());
        auto* action = window->findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr) << entry;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        settle();
    }

    testing::TempFolder workdir{true};
};

TEST_F(TermExploration, ListsTermsGroupedByFirstLetterWithTheirCounts) {
    QWidget* window =
        open({"cell", "apple", "cat", "zero", "absent", "nowhere"},
             {{"cell", 1}, {"apple", 2}, {"cat", 5}, {"zero", 0}, {"nowhere", 3}}, "Classes",
             "An apple fell. The cat saw a cell. Zero was said. Nothing else.");
    EXPECT_EQ(window->windowTitle(), "Varnelo");
    EXPECT_EQ(window->size(), QSize(1200, 800));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A count of 0, no count, or no sentence of the text: no widgets at all.
    EXPECT_EQ(check_box_texts(window), (QStringList{"apple(2)", "cat(5)", "cell(1)"}));
    EXPECT_EQ(window->findChildren<QPushButton*>(QRegularExpression("^info:")).size(), 3);
    EXPECT_TRUE(label_texts(window).contains("Classes (No. of occurences)"));
    EXPECT_TRUE(label_texts(window).contains("Tick the suggestions you want to explore"));
    EXPECT_EQ(static_cast<QMainWindow*>(window)->menuBar()->actions().size(), 0);
    // Fewer than 24 terms: the button stands in column 2.
    EXPECT_EQ(cell_of(widget<QPushButton>(window, "go_for_exploration")), std::make_pair(0, 2));
}

TEST_F(TermExploration, ThirtyTermsFillTwoColumnPairsAndTheButtonMovesToColumnOne) {
    std::vector<std::string> terms;
    OccurrenceCounts counts;
    std::string text;
    for (int i = 0; i < 30; ++i) {
        const std::string term =
            "term" + std::string(1, static_cast<char>('a' + i / 10)) + std::to_string(i % 10);
        terms.push_back(term);
        counts[term] = 1;
        text += term + " is here. ";
    }
    QWidget* window = open(terms, counts, "Relations", text);
    const auto boxes = window->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 30);
    EXPECT_EQ(cell_of(boxes[0]), std::make_pair(2, 1));
    EXPECT_EQ(cell_of(boxes[23]), std::make_pair(25, 1));
    EXPECT_EQ(cell_of(boxes[24]), std::make_pair(2, 3));
    EXPECT_EQ(cell_of(boxes[29]), std::make_pair(7, 3));
    EXPECT_EQ(cell_of(widget<QPushButton>(window, "info:termc9")), std::make_pair(7, 2));
    EXPECT_EQ(cell_of(widget<QPushButton>(window, "go_for_exploration")), std::make_pair(0, 1));
}

TEST_F(TermExploration, GoForExplorationShowsAButtonPerTickedTermAndTheMenu) {
    std::vector<std::string> terms;
    OccurrenceCounts counts;
    std::string text;
    for (int i = 0; i < 12; ++i) {
        const std::string term = "parent" + std::string(1, static_cast<char>('a' + i));
        terms.push_back(term);
        counts[term] = 1;
        text += term + " is one. ";
    }
    QWidget* window = open(terms, counts, "Parents", text);
    for (int i = 0; i < 10; ++i) {
        click(widget<QCheckBox>(window, QString("term:parent") + QChar('a' + i)));
    }
    click(widget<QPushButton>(window, "go_for_exploration"));
    settle();
    EXPECT_EQ(window->findChild<QWidget*>("choice_panel"), nullptr);
    EXPECT_TRUE(label_texts(window).contains("Click any Parent for its meaning"));
    const auto buttons = window->findChildren<QPushButton*>(QRegularExpression("^explore:"));
    ASSERT_EQ(buttons.size(), 10);
    EXPECT_EQ(buttons.front()->text(), "parenta (1)");
    EXPECT_EQ(cell_of(buttons.front()), std::make_pair(3, 10));
    EXPECT_EQ(cell_of(buttons.back()), std::make_pair(12, 10));
    QStringList entries;
    for (auto* action : widget<QMenu>(window, "download_menu")->actions()) {
        entries << action->text();
    }
    EXPECT_EQ(entries, (QStringList{"Download to New CSV", "Download to Existing CSV", "Exit"}));
}

TEST_F(TermExploration, InfoBalloonShowsTheContextAfterTheDelay) {
    QWidget* window = open({"cell"}, {{"cell", 2}}, "Classes", "Blood. The Cell divides.");
    auto* info = widget<QPushButton>(window, "info:cell");
    QTest::mouseMove(info);
    settle();
    const auto balloon_shown = [&] {
        auto* balloon = info->findChild<QWidget*>("balloon");
        return balloon != nullptr && balloon->isVisible();
    };
    EXPECT_FALSE(balloon_shown());
    EXPECT_TRUE(QTest::qWaitFor(balloon_shown, 3000));
    auto* balloon = info->findChild<QWidget*>("balloon");
    EXPECT_EQ(label_texts(balloon), (QStringList{"cell", " the cell divides."}));
    EXPECT_EQ(balloon->width(), 200);
    EXPECT_EQ(balloon->palette().color(QPalette::Window), QColor("#fef9cd"));
}

TEST_F(TermExploration, ThingDefinitionReturnsWhenTheWindowCloses) {
    QPointer<QWidget> seen;
    QTimer::singleShot(0, [&] {
        const auto windows = testing::windows_titled("Varnelo");
        ASSERT_EQ(windows.size(), 1);
        seen = windows.front();
        EXPECT_EQ(seen->findChildren<QCheckBox*>().size(), 1);
        seen->close();
    });
    Thing_Definition({"cell"}, {{"cell", 2}}, "Classes", "A cell.");
    settle();
    EXPECT_TRUE(seen.isNull());
}

} // namespace
} // namespace varnelo
