/*
 * Drives the mapping window built from the fixture's relations: it ticks resource check boxes,
 * presses create_map or delete, and reads the result back as a user would see it. The constructor
 * writes the dictionaries into the temporary working folder before Map_Table runs. That order
 * matters, because the first test expects two resource boxes straight after construction. table()
 * walks the grid inside the mapping_area scroll area row by row. It turns buttons into bracketed
 * found terms and takes line edits and labels as plain text.
 */
#include "Mapping_Fixture.hpp"
#include "Temp_Folder.hpp"
#include "gui/Gui_Test.hpp"
#include "hierarchy/Tree_Creation_Window.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

namespace fs = std::filesystem;
using namespace varnelo::testing;

class MappingWindowTest : public ::testing::Test {
protected:
    MappingWindowTest() {
        write_mapping_dictionaries(workdir / "Dictionaries");
        window = Map_Table(mapping_relations);
    }

    QList<QCheckBox*> boxes() { return window->findChildren<QCheckBox*>("resource"); }

    // The match is on the label exactly, e.g. bio (4) without .json. An unknown name marks the
    // test failed but lets it run on.
    void tick(const QString& name) {
        for (auto* box : boxes()) {
            if (box->text() == name) {
                click(box);
                return;
            }
        }
        ADD_FAILURE() << "no check box " << name.toStdString();
    }

    // The table as the user reads it: per grid row, the text of each filled cell, found terms
    // in brackets.
    std::vector<std::vector<std::string>> table() {
        std::vector<std::vector<std::string>> rows;
        auto* area = widget<QScrollArea>(window, "mapping_area");
        // Before any map is drawn the scroll area holds no widget, and that is reported as an
        // empty table.
        if (area->widget() == nullptr) {
            return rows;
        }
        auto* grid = static_cast<QGridLayout*>(area->widget()->layout());
        // Empty cells are skipped, so rows differ in length. The dog row reads dog, is, beast,
        // None, which is four entries, while the nucleus row has six.
        for (int r = 1; r < grid->rowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < grid->columnCount(); ++c) {
                auto* item = grid->itemAtPosition(r, c);
                if (item == nullptr || item->widget() == nullptr) {
                    continue;
                }
                QWidget* w = item->widget();
                // Buttons stand for terms found in a resource and are shown as [cell].
                if (auto* b = qobject_cast<QPushButton*>(w)) {
                    const auto text = b->text().toStdString();
                    row.push_back("[" + text + "]");
                } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                    row.push_back(e->text().toStdString());
                } else {
                    // Any other widget in the grid is taken to be a label.
                    row.push_back(static_cast<QLabel*>(w)->text().toStdString());
                }
            }
            if (!row.empty()) {
                rows.push_back(row);
            }
        }
        return rows;
    }

    TempFolder workdir{true};
    QWidget* window = nullptr;
};

TEST_F(MappingWindowTest, CreateMapDrawsOneTableAgainAndAgain) {
    EXPECT_EQ(window->size(), QSize(1500, 800));
    ASSERT_EQ(boxes().size(), 2);
    // With nothing ticked, create_map raises exactly one Warning! box and draws no table.
    click(widget<QPushButton>(window, "create_map"));
    ASSERT_EQ(windows_titled("Warning!").size(), 1);
    EXPECT_EQ(label_texts(windows_titled("Warning!").front()),
              QStringList{"Please Select Knowledge Base(s) to proceed with mapping!!!"});
    EXPECT_TRUE(table().empty());

    tick("bio (4)");
    tick("zoo (2)");
    // Resources come in the order the folder lists them.
    std::vector<std::vector<std::string>> cell_rows{
        {"[cell]", "http://bio#Cell", "part of", "tissue", "bio "},
        {"[cell]", "http://zoo#Cell", "part of", "tissue", "zoo "}};
    // The folder listing order is not fixed, so the two cell rows follow the order in which the
    // boxes appear.
    if (boxes().front()->text() == "zoo (2)") {
        std::swap(cell_rows[0], cell_rows[1]);
    }
    const std::vector<std::vector<std::string>> expected{
        {"Child", "IRI (If available)", "Relation", "Parent", "IRI (If available)", "KG"},
        cell_rows[0],
        cell_rows[1],
        {"dog", "is", "beast", "None"},
        {"[nucleus]", "http://bio#Nucleus", "is", "[organelle]", "http://bio#Organelle", "bio "}};
    // The second press must replace the table, not add to it. It must still give one heading and
    // three child_term buttons: two for cell and one for nucleus.
    for (int press = 0; press < 2; ++press) {
        click(widget<QPushButton>(window, "create_map"));
        settle();
        EXPECT_EQ(table(), expected);
        EXPECT_EQ(window->findChildren<QPushButton*>("child_term").size(), 3);
    }

    // The first parent_term button is organelle, the only parent found. It opens a second Varnelo
    // window whose tree puts organelle under structure with nucleus below it.
    click(window->findChildren<QPushButton*>("parent_term").front());
    QWidget* tree_window = nullptr;
    for (auto* w : windows_titled("Varnelo")) {
        if (w != window) {
            tree_window = w;
        }
    }
    ASSERT_NE(tree_window, nullptr) << "no tree window";
    EXPECT_TRUE(label_texts(tree_window).contains("organelle"));
    const auto items = tree_window->findChild<QTreeWidget*>()->findItems(
        "organelle", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front()->parent()->text(0), "structure");
    EXPECT_EQ(items.front()->child(0)->text(0), "nucleus");
}

TEST_F(MappingWindowTest, DeleteRemovesTheTickedDictionariesAndRefreshes) {
    // Delete with nothing ticked keeps bio on disk. The window is fetched again by title because
    // the refresh may have replaced it.
    click(widget<QPushButton>(window, "delete"));
    settle();
    EXPECT_TRUE(fs::exists(workdir / "Dictionaries" / "bio (4).json"));
    ASSERT_EQ(windows_titled("Varnelo").size(), 1);
    window = windows_titled("Varnelo").front();

    // Deleting the ticked zoo removes its file, and the refreshed window lists only bio, unticked.
    tick("zoo (2)");
    click(widget<QPushButton>(window, "delete"));
    settle();
    EXPECT_FALSE(fs::exists(workdir / "Dictionaries" / "zoo (2).json"));
    ASSERT_EQ(windows_titled("Varnelo").size(), 1);
    window = windows_titled("Varnelo").front();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().front()->text(), "bio (4)");
    EXPECT_FALSE(boxes().front()->isChecked());
}

} // namespace
} // namespace varnelo
