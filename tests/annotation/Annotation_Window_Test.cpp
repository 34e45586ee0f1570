/*
 * Drives the annotator's main window through its widgets and menu entries, and checks the windows
 * and texts each action produces. The fixture writes a dictionary "cells (9).json" under
 * Dictionaries, relative to the current directory; it holds the people base plus a cell membrane
 * class and a cell wall class. The fixture then opens the main window and swaps the browser for a
 * recorder, so a clicked link appends its URI to opened. annotate_text fills the text box, ticks
 * the first resource box unless told not to, and triggers "Annotate Text"; the later tests press
 * the result buttons this reveals.
 */
#include "Temp_Folder.hpp"
#include "annotation/Annotation_Window.hpp"
#include "gui/Browser.hpp"
#include "gui/Gui_Test.hpp"
#include "resources/Hierarchy_Fixture.hpp"
#include "shell/GUI_functions.hpp"

#include <QAction>
#include <QCheckBox>
#include <QMainWindow>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace varnelo {
namespace {

using testing::click;
using testing::people;
using testing::settle;
using testing::widget;
using testing::windows_titled;

// The obo CL_ form of this URI gives the prefix label "CL", while the wall URI's last folder gives
// "ontology"; the matched list expects both.
const std::string membrane = "http://purl.obolibrary.org/obo/CL_0000001";
const std::string wall = "http://example.org/plants/ontology/Wall";

class AnnotationWindow : public ::testing::Test {
protected:
    AnnotationWindow() {
        ResourceDictionary cells;
        cells.things = testing::people_base();
        cells.things.insert_or_assign(membrane,
                                      testing::hierarchy_thing({"cell membrane"}, category_class));
        cells.things.insert_or_assign(wall,
                                      testing::hierarchy_thing({"cell wall"}, category_class));
        std::filesystem::create_directories("Dictionaries");
        write_resource_dictionary("Dictionaries/cells (9).json", cells);
        main = Annotator_window();
        // Every link click in these tests lands here, so opened lists the URIs in click order.
        set_browser([this](const std::string& uri) { opened.push_back(uri); });
    }

    void annotate_text(const QString& text, bool tick = true) {
        main->text_box->setPlainText(text);
        // Leaving the box unticked produces the warning case.
        if (tick) {
            click(main->boxes.front());
        }
        main->menu_entries.at("Annotate Text")->trigger();
        // Processes pending events so the result widgets exist before the test looks for them.
        settle();
    }

    QPushButton* button(const char* name) { return widget<QPushButton>(main->window, name); }

    // A left click on the character at `position` of the area's text.
    static void click_text(QTextEdit* area, int position) {
        QTextCursor cursor(area->document());
        cursor.setPosition(position);
        // cursorRect is the thin caret rectangle in front of the character, so moving 3 pixels
        // right puts the click on the character itself.
        const QPoint point = area->cursorRect(cursor).center() + QPoint(3, 0);
        QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        // Lets the click's handlers run before the caller checks opened.
        QApplication::processEvents();
    }

    // The one open part-of-speech listing; the listing window closes once the test has read it.
    static QTextEdit* take_listing() {
        settle();
        QTextEdit* found = nullptr;
        for (auto* w : QApplication::topLevelWidgets()) {
            // Only visible windows count, because a listing that was closed can still be a
            // top-level widget.
            if (auto* area = w->findChild<QTextEdit*>("pos_text"); area && w->isVisible()) {
                EXPECT_EQ(found, nullptr) << "more than one listing open";
                found = area;
                // Closing here keeps the next call from finding this listing again.
                w->close();
            }
        }
        return found;
    }

    // Members are initialised before the constructor body runs, so workdir exists before the
    // dictionary is written.
    testing::TempFolder workdir{true};
    MainWindow* main = nullptr;
    std::vector<std::string> opened;
};

TEST_F(AnnotationWindow, NothingTickedWarnsAndLeavesTheTextBox) {
    annotate_text("The cell wall.", false);
    const auto warnings = windows_titled("Warning!");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.front()->size(), QSize(498, 75));
    EXPECT_EQ(testing::label_texts(warnings.front()),
              QStringList{"Please Select Knowledge Base(s) to proceed with annotation!!!"});
    EXPECT_EQ(main->text_box->toPlainText(), "The cell wall.");
    // No result panel is built when nothing is ticked.
    EXPECT_EQ(main->window->findChild<QTextEdit*>("matched_things"), nullptr);
}

TEST_F(AnnotationWindow, RebuildsTheTextWithLinksAndListsTheMatchesWithPrefixes) {
    annotate_text("The cell membrane. The cell wall.");
    EXPECT_EQ(main->text_box->toPlainText(), "The cell membrane . The cell wall .");
    auto* results = widget<QTextEdit>(main->window, "matched_things");
    ASSERT_NE(results, nullptr);
    // Only the two classes are listed, because no people entry occurs in the text; each entry
    // carries its prefix label in brackets.
    EXPECT_EQ(results->toPlainText(), "All Matched Things\ncell membrane(CL), cell wall(ontology)");
    EXPECT_TRUE(results->isReadOnly());
    for (const char* name :
         {"matched_entities_hierarchy", "partial_matches", "kg_coverage", "explore_unmatched"}) {
        EXPECT_TRUE(button(name) != nullptr && button(name)->isVisible()) << name;
    }
}

TEST_F(AnnotationWindow, EachOccurrenceIsItsOwnLinkAndAClickOpensOnlyIt) {
    annotate_text("A cell wall, one\ncell wall and Cell Walls.");
    const QString shown = main->text_box->toPlainText();
    // The newline becomes a blank, the comma and full stop gain blanks before them, and "Cell
    // Walls" keeps its typed spelling.
    EXPECT_EQ(shown, "A cell wall , one cell wall and Cell Walls .");

    // Worked position: "one " is 4 characters, so +5 lands on the "e" of the second "cell". Only
    // that occurrence's link should open.
    click_text(main->text_box, static_cast<int>(shown.indexOf("one cell wall") + 5));
    EXPECT_EQ(opened, std::vector<std::string>{wall});
    // A click on plain text opens nothing, so the count stays at one.
    click_text(main->text_box, static_cast<int>(shown.indexOf("one")));
    EXPECT_EQ(opened.size(), 1u);

    auto* results = widget<QTextEdit>(main->window, "matched_things");
    // Entries of the matched list are links too, so clicking one adds the wall URI a second time.
    click_text(results, static_cast<int>(results->toPlainText().indexOf("cell wall")) + 1);
    EXPECT_EQ(opened, (std::vector<std::string>{wall, wall}));
}

TEST_F(AnnotationWindow, CoverageWindowCountsTheMatchesOfEachResource) {
    annotate_text("The cell wall and the cell membrane of Ann.");
    click(button("kg_coverage"));
    const auto coverage = windows_titled("KG Coverage");
    ASSERT_EQ(coverage.size(), 1);
    EXPECT_EQ(coverage.front()->size(), QSize(800, 200));
    // Worked number: 3 matches against the 9 in "cells (9)" gives 3 / 9 * 100 = 33.333.... The
    // percentage uses that 9, not the 8 words.
    EXPECT_EQ(testing::label_texts(coverage.front()),
              QStringList{"Things found- 3 in 8 words (stopwords excluded). Coverage of cells is "
                          "33.33333333333333"});
}

TEST_F(AnnotationWindow, HierarchyButtonShowsTheTypesOfTheMatchedIndividuals) {
    annotate_text("Ann met Bob.");
    click(button("matched_entities_hierarchy"));
    // The main window has the same title, so the hierarchy window is told apart by its child named
    // tree.
    const auto trees = windows_titled("Varnelo");
    QTreeWidget* tree = nullptr;
    for (auto* w : trees) {
        if (auto* t = w->findChild<QTreeWidget*>("tree")) {
            tree = t;
        }
    }
    ASSERT_NE(tree, nullptr);
    // The matched individuals hang under their type chain Agent > Person, next to a Things root.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Things");
    const auto* agent = tree->topLevelItem(1);
    EXPECT_EQ(agent->text(0), "Agent");
    ASSERT_EQ(agent->childCount(), 1);
    const auto* person = agent->child(0);
    EXPECT_EQ(person->text(0), "Person");
    ASSERT_EQ(person->childCount(), 2);
    EXPECT_EQ(person->child(0)->text(0), "Ann");
    EXPECT_EQ(person->child(1)->text(0), "Bob");
}

TEST_F(AnnotationWindow, PartialMatchesListTheThingsOfUnmatchedWordsAsLinks) {
    annotate_text("The membrane of the cell wall.");
    click(button("partial_matches"));
    const auto windows = windows_titled("Partial Matches");
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.front()->size(), QSize(1500, 410));
    auto* area = widget<QTextEdit>(windows.front(), "partial_matches_text");
    ASSERT_NE(area, nullptr);
    const QString text = area->toPlainText();
    // "membrane" matches nothing on its own, so it is listed with "cell membrane" as a link to
    // that class's URI.
    EXPECT_TRUE(text.startsWith("Partial Matches\nmembrane: cell membrane\n"))
        << text.toStdString();
    click_text(area, static_cast<int>(text.indexOf("cell membrane")) + 2);
    EXPECT_EQ(opened, std::vector<std::string>{membrane});

    // The exit button closes the window, and settle lets the close take effect.
    click(widget<QPushButton>(windows.front(), "exit"));
    settle();
    EXPECT_TRUE(windows_titled("Partial Matches").isEmpty());
}

TEST_F(AnnotationWindow, ExplorationPanelListsThePartsOfSpeechOfUnmatchedWords) {
    annotate_text("Ann grows quickly.");
    click(button("explore_unmatched"));
    for (const char* name :
         {"pos_of_terms", "extract_classes", "extract_relations", "extract_instances"}) {
        EXPECT_TRUE(button(name) != nullptr && button(name)->isVisible()) << name;
    }
    click(button("pos_of_terms"));
    auto* listing = take_listing();
    ASSERT_NE(listing, nullptr);
    // A listing opened from the panel is 1500 by 300, while the menu's listing for an empty text
    // below is 1000 by 300.
    EXPECT_EQ(listing->window()->size(), QSize(1500, 300));
    // "Ann" matched, which leaves its group empty and unlisted.
    EXPECT_EQ(listing->toPlainText(),
              "Parts of Speech of Candidate Terms\n(VERB) grows, \n(ADV) quickly, \n");
}

TEST_F(AnnotationWindow, ExtractButtonsAndEntriesOpenTheTermExplorationWindow) {
    // The window runs until it is closed; the user reads its title and closes it.
    QStringList seen;
    // The timer is armed before the action that opens the window. Since that action only returns
    // once the window closes, the zero-delay timer fires inside the window's own event loop and
    // closes it.
    const auto close_when_shown = [&seen] {
        QTimer::singleShot(0, [&seen] {
            for (auto* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == "term_exploration" && w->isVisible()) {
                    seen << w->windowTitle();
                    w->close();
                }
            }
        });
    };
    annotate_text("The red cell grows quickly in the warm water.");
    click(button("explore_unmatched"));
    close_when_shown();
    // Each opening needs its own armed timer, so close_when_shown runs before both the button and
    // the menu entry.
    click(button("extract_classes"));
    close_when_shown();
    main->menu_entries.at("Extract Instances")->trigger();
    // Both windows were seen and closed: one from the panel button and one from the Extract
    // Instances menu entry.
    EXPECT_EQ(seen, (QStringList{"Varnelo", "Varnelo"}));
}

TEST_F(AnnotationWindow, PosOfTermsMenuIgnoresTicksAndShowsOnlyTheHeadingForAnEmptyText) {
    main->text_box->clear();
    // The menu lists parts of speech without an annotation run, so no box needs ticking.
    main->menu_entries.at("POS of Terms")->trigger();
    auto* listing = take_listing();
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->window()->size(), QSize(1000, 300));
    EXPECT_EQ(listing->toPlainText(), "Parts of Speech of Candidate Terms\n");

    main->text_box->setPlainText("Ann grows.");
    main->menu_entries.at("POS of Terms")->trigger();
    const QString unticked = take_listing()->toPlainText();
    click(main->boxes.front());
    main->menu_entries.at("POS of Terms")->trigger();
    EXPECT_EQ(take_listing()->toPlainText(), unticked);
    // Without an annotation run "Ann" is not a match, so it is listed in lower case as a proper
    // noun. The ticked attempt gives the same text.
    EXPECT_EQ(unticked, "Parts of Speech of Candidate Terms\n(PROPN) ann, \n(VERB) grows, \n");
}

} // namespace
} // namespace varnelo
