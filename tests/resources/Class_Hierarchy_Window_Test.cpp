/*
 * Tests the tree windows built from shifted hierarchy lines. nested_nested_treeview merges several
 * lines into one tree, and nested_treeview shows one line down to its subclasses. Each result is
 * compared through outline, which flattens the tree into indented text.
 */
#include "Hierarchy_Fixture.hpp"
#include "gui/Gui_Test.hpp"
#include "resources/Class_Hierarchy_Window.hpp"

#include <QTreeWidget>
#include <sstream>

namespace varnelo {
namespace {

using testing::people;
using testing::people_base;

// The tree as indented lines, one per item, as the user reads it.
QStringList outline(const QTreeWidget* tree) {
    // Walks the tree depth-first in child order and indents each item by two spaces per level.
    QStringList lines;
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item,
                                                                int depth) {
        lines << QString(depth * 2, ' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i), depth + 1);
        }
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        walk(tree->topLevelItem(i), 0);
    }
    return lines;
}

// Each call builds a fresh fixture map and discards the log that predict_line writes.
std::vector<AncestryLine> shifted_lines(const std::vector<std::string>& terms) {
    std::ostringstream out;
    return shifted(predict_line(people_base(), terms, out));
}

TEST(NamedEntityTypes, IndividualsOfOneTypeStandSideBySideUnderItsChain) {
    // Ann and Bob share the chain Person, Agent, so they end up as siblings under one Person item.
    auto* window = nested_nested_treeview(shifted_lines({"Ann", "Bob"}));
    EXPECT_EQ(window->windowTitle(), "Varnelo");
    EXPECT_EQ(window->size(), QSize(800, 400));
    EXPECT_TRUE(testing::label_texts(window).contains("Named-Entity Types"));
    // "Things" is its own top-level item, and the Agent chain is a second top-level item after it.
    EXPECT_EQ(outline(testing::widget<QTreeWidget>(window, "tree")),
              (QStringList{"Things", "Agent", "  Person", "    Ann", "    Bob"}));
}

TEST(NamedEntityTypes, LatestChainFirstAndLinesWithoutHeadAfterThings) {
    // Agent has no superclass: its shifted line has no key "2". Student's first superclass
    // lies outside the selection and shows by its local name.
    auto* window = nested_nested_treeview(shifted_lines({"Ann", "Agent", "Student", "Bob"}));
    // Learner and Student come first. Ann and Bob are merged into the Agent, Person branch, and
    // Agent's own headless line is a bare top item at the end.
    EXPECT_EQ(outline(testing::widget<QTreeWidget>(window, "tree")),
              (QStringList{"Things", "Learner", "  Student", "Agent", "  Person", "    Ann",
                           "    Bob", "Agent"}));
}

TEST(SingleLineTree, ChainDownToTheThingWithItsSubclasses) {
    std::ostringstream out;
    // The only line for Person, with keys raised by one, so "0" holds its lower classes.
    const auto line = shifted(predict_line(people_base(), {"Person"}, out)).front();
    std::ostringstream shown;
    auto* window = nested_treeview(line, shown);
    EXPECT_EQ(window->size(), QSize(600, 400));
    EXPECT_TRUE(testing::label_texts(window).contains("Person"));
    // Teacher comes from the line's list of lower classes and sits under Person.
    EXPECT_EQ(outline(testing::widget<QTreeWidget>(window, "tree")),
              (QStringList{"Things", "Agent", "  Person", "    Teacher"}));
    // nested_treeview writes the shown thing's URI to the given stream.
    EXPECT_NE(shown.str().find(people("Person")), std::string::npos);
}

} // namespace
} // namespace varnelo
