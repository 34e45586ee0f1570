/*
 * Drives the Qt term exploration window and its definition chooser through real mouse events,
 * finding widgets by object name. TermExploration empties the shared term table before each test
 * and works in a temporary folder. It opens the window with open_term_exploration and lets pending
 * events run. DefinitionChooser points Wikipedia, MeSH and Wiktionary at loopback sites with
 * fixture pages, and WordNet at a silent site with a one-second limit. It then walks from ticking
 * a term through exploring it to the chooser. Tests check what is offered, stored and downloaded
 * through the window's menu.
 */
#include "Loopback_Site.hpp"
#include "Temp_Folder.hpp"
#include "definitions/Thing_Addition_Window.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Gui_Test.hpp"
#include "gui/Settings_Store.hpp"
#include "platform/Files.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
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
    // Climbs from the widget through its parents until one sits in its parent's grid layout, so a
    // widget wrapped in a padding holder reports the holder's cell.
    for (QWidget* placed = w; placed != nullptr; placed = placed->parentWidget()) {
        auto* parent = placed->parentWidget();
        auto* grid = parent != nullptr ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
        if (grid != nullptr && grid->indexOf(placed) >= 0) {
            int row = 0, column = 0, row_span = 0, column_span = 0;
            grid->getItemPosition(grid->indexOf(placed), &row, &column, &row_span, &column_span);
            return {row, column};
        }
    }
    // Reaching the top without a grid records a failure and returns (-1, -1).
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
    // The window code writes into term_table(), which outlives each window, so every test must
    // start from an empty table.
    TermExploration() { empty_term_table(term_table()); }

    QWidget* open(const std::vector<std::string>& terms, const OccurrenceCounts& counts,
                  const std::string& type_label, const std::string& text) {
        // settle() lets layout and show events run before the test reads geometry.
        QWidget* window = open_term_exploration(terms, counts, type_label, text);
        settle();
        return window;
    }

    // Picks a menu entry with the mouse: the menu bar's cascade, then the entry.
    static void choose_from_menu(QWidget* window, const char* entry) {
        // Clicks the menu's title in the menu bar, checks the menu opened, then clicks the entry's
        // centre, finding the entry by object name.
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

    // The DownloadToExisting test treats "terms.csv" and workdir.path() / "terms.csv" as one file,
    // and the chooser tests create "Results" by relative path.
    testing::TempFolder workdir{true};
};

TEST_F(TermExploration, ListsTermsGroupedByFirstLetterWithTheirCounts) {
    // "zero" has count 0, "absent" no count, and "nowhere" no sentence in the text; none of these
    // may get a widget.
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
    // The menu bar stays empty until exploration starts.
    EXPECT_EQ(static_cast<QMainWindow*>(window)->menuBar()->actions().size(), 0);
    // Fewer than 24 terms: the button stands in column 2.
    EXPECT_EQ(cell_of(widget<QPushButton>(window, "go_for_exploration")), std::make_pair(0, 2));
}

// The first 24 check boxes fill rows 2 to 25 of column 1, and the rest start again at row 2 in
// column 3. Each info button sits in the column between. Once there are 24 or more terms, the go
// button moves to column 1.
TEST_F(TermExploration, ThirtyTermsFillTwoColumnPairsAndTheButtonMovesToColumnOne) {
    std::vector<std::string> terms;
    OccurrenceCounts counts;
    std::string text;
    for (int i = 0; i < 30; ++i) {
        // Names run terma0 to termc9; for example, i = 29 gives 'a' + 2 = 'c' and digit 9,
        // "termc9".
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
    // Ten of twelve terms are ticked, so ten explore buttons are expected, in rows 3 to 12 of
    // column 10.
    for (int i = 0; i < 10; ++i) {
        click(widget<QCheckBox>(window, QString("term:parent") + QChar('a' + i)));
    }
    click(widget<QPushButton>(window, "go_for_exploration"));
    settle();
    // The choice panel is removed once exploration starts.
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

// The balloon must not appear at once on hover, but must appear within three seconds, showing the
// term and its lower-cased context sentence.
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
    // Thing_Definition blocks until its window closes. The zero-delay timer runs inside that wait,
    // finds the window by title and closes it.
    QTimer::singleShot(0, [&] {
        const auto windows = testing::windows_titled("Varnelo");
        ASSERT_EQ(windows.size(), 1);
        seen = windows.front();
        EXPECT_EQ(seen->findChildren<QCheckBox*>().size(), 1);
        seen->close();
    });
    Thing_Definition({"cell"}, {{"cell", 2}}, "Classes", "A cell.");
    settle();
    // A null QPointer shows the window was deleted, not just hidden.
    EXPECT_TRUE(seen.isNull());
}

std::string page(const std::string& name) {
    return read_file(VARNELO_FIXTURES "/definitions/" + name);
}

// Returns the visible top-level widget named definition_chooser, or nullptr when none is open.
QWidget* open_chooser() {
    for (auto* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "definition_chooser" && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

// An expert's road: the window for one term, its explore button, the chooser it opens.
class DefinitionChooser : public TermExploration {
protected:
    // Only four services are redirected here. WordNet goes to the silent site, so the one-second
    // limit makes it fail quickly.
    DefinitionChooser() {
        std::filesystem::create_directories("Results");
        Settings s;
        s.services.wikipedia = wikipedia.base();
        s.services.mesh = mesh.base();
        s.services.wiktionary = wiktionary.base();
        s.services.wordnet = silent.base();
        s.definition_timeout_seconds = 1;
        use_settings(s);
    }

    // Opens a window for dog and cat, ticks dog, starts exploration and presses dog's explore
    // button. The result is nullptr if no chooser opened.
    QWidget* chooser_for_dog() {
        exploration =
            open({"dog", "cat"}, {{"dog", 3}, {"cat", 1}}, "Classes", "A dog barks. A cat purrs.");
        click(widget<QCheckBox>(exploration, "term:dog"));
        click(widget<QPushButton>(exploration, "go_for_exploration"));
        settle();
        click(widget<QPushButton>(exploration, "explore:dog"));
        settle();
        return open_chooser();
    }

    // Clicks only the resource boxes whose state differs from the wanted set, so the boxes end up
    // matching sources exactly, then asks for descriptions.
    static void show_descriptions(QWidget* chooser, std::initializer_list<const char*> sources) {
        for (auto* box : chooser->findChildren<QCheckBox*>(QRegularExpression("^resource_"))) {
            const bool wanted = std::any_of(sources.begin(), sources.end(), [&](const char* s) {
                return box->objectName() == QString("resource_") + s;
            });
            if (box->isChecked() != wanted) {
                click(box);
            }
        }
        click(widget<QPushButton>(chooser, "show_descriptions"));
        settle();
    }

    static QStringList offered(QWidget* chooser) {
        auto* panel = chooser->findChild<QWidget*>("definitions");
        // Without a definitions panel the offer is an empty list.
        return panel == nullptr ? QStringList{} : check_box_texts(panel);
    }

    testing::LoopbackSite wikipedia{{{"/wiki/dog", page("wikipedia.html")}}};
    testing::LoopbackSite mesh{{{"/mesh/", page("mesh_without_note.html")}}};
    testing::LoopbackSite wiktionary{{{"/wiki/dog", "<p>A page without any list.</p>"}}};
    testing::LoopbackSite silent{{}, true};
    QWidget* exploration = nullptr;
};

TEST_F(DefinitionChooser, StoredDefinitionsAndSynonymsReachTheNewCsv) {
    QWidget* chooser = chooser_for_dog();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->size(), QSize(1400, 800));
    EXPECT_TRUE(label_texts(chooser).contains("dog (3)"));
    ASSERT_TRUE(term_table().contains("dog"));
    // Opening the chooser records the term's count, kept as the text "3".
    EXPECT_EQ(term_table().at("dog").count, "3");

    show_descriptions(chooser, {"wikipedia", "mesh"});
    // No MeSH scope note: MeSH offers nothing. A box shows its text wrapped, without the
    // sentence's leading blank.
    EXPECT_EQ(offered(chooser),
              (QStringList{"Save without meaning", "the dog (canis familiaris) is a domesticated "
                                                   "descendant of the wolf.(Wikipedia)"}));
    auto* synonym = widget<QCheckBox>(chooser, "synonym_domestic_dog");
    // Synonym boxes are named from the lemma; "dog" must get only one box despite repeats in the
    // lookup.
    EXPECT_EQ(chooser->findChildren<QCheckBox*>("synonym_dog").size(), 1);
    // definition_1 is the Wikipedia sentence, since definition_0 is "Save without meaning".
    click(widget<QCheckBox>(chooser, "definition_1"));
    click(synonym);
    click(widget<QPushButton>(chooser, "store"));
    settle();
    EXPECT_EQ(open_chooser(), nullptr);

    choose_from_menu(exploration, "download_new");
    const auto files = list_folder("Results");
    ASSERT_EQ(files.size(), 1u);
    // The row holds the recast definition and only the ticked synonym.
    EXPECT_EQ(read_file(std::filesystem::path("Results") / files[0]),
              "Things,Definition,No. of Occurences,Synonyms\n"
              "dog,is a domesticated descendant of the wolf.(Source: Wikipedia),3,domestic_dog\n");
    EXPECT_EQ(testing::windows_titled("info").size(), 1);
    EXPECT_TRUE(label_texts(testing::windows_titled("info").front()).contains("Downloaded!"));
    // Downloading again finds nothing to write.
    choose_from_menu(exploration, "download_new");
    EXPECT_EQ(list_folder("Results").size(), 1u);
}

TEST_F(DefinitionChooser, AFailingSourceIsNamedAndTheChooserStaysUsable) {
    QWidget* chooser = chooser_for_dog();
    ASSERT_NE(chooser, nullptr);
    // WordNet times out. The failure label names it in its tooltip, and none of Wikipedia's answer
    // is offered either: no boxes, no store button, no synonyms.
    show_descriptions(chooser, {"wikipedia", "wordnet"});
    auto* failure = widget<QLabel>(chooser, "failure");
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->toolTip().startsWith("Wordnet: "));
    EXPECT_TRUE(failure->toolTip().contains("time limit of 1 s"));
    EXPECT_TRUE(offered(chooser).isEmpty());
    EXPECT_EQ(chooser->findChild<QPushButton*>("store"), nullptr);
    EXPECT_EQ(chooser->findChildren<QCheckBox*>(QRegularExpression("^synonym_")).size(), 0);

    // A Wiktionary page without an ordered list offers only "Save without meaning".
    show_descriptions(chooser, {"wiktionary"});
    // Asking again clears the previous failure label.
    EXPECT_EQ(chooser->findChild<QLabel*>("failure"), nullptr);
    EXPECT_EQ(offered(chooser), QStringList{"Save without meaning"});
    click(widget<QCheckBox>(chooser, "definition_0"));
    click(widget<QPushButton>(chooser, "store"));
    settle();
    ASSERT_TRUE(term_table().at("dog").stored.has_value());
    // Storing "Save without meaning" keeps one empty definition.
    EXPECT_EQ(term_table().at("dog").stored->definitions, std::vector<std::string>{""});
}

TEST_F(DefinitionChooser, ExitKeepsOnlyTheCountAndTheMenusExitEmptiesTheTable) {
    QWidget* chooser = chooser_for_dog();
    ASSERT_NE(chooser, nullptr);
    show_descriptions(chooser, {"mesh"});
    // The chooser's exit keeps the recorded count but stores nothing.
    click(widget<QPushButton>(chooser, "exit"));
    settle();
    EXPECT_EQ(open_chooser(), nullptr);
    EXPECT_EQ(term_table().at("dog").count, "3");
    EXPECT_FALSE(term_table().at("dog").stored.has_value());

    const QPointer<QWidget> window = exploration;
    // The menu's exit closes the window and clears the count.
    choose_from_menu(exploration, "exit");
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(term_table().at("dog").count.has_value());
}

TEST_F(DefinitionChooser, DownloadToExistingCsvMergesIntoTheChosenFile) {
    write_file_atomically("terms.csv", "Things,Definition,No. of Occurences,Synonyms\n"
                                       "dog,,2,\n");
    std::string title;
    std::string chosen = (workdir.path() / "terms.csv").string();
    bool on_top_while_asking = true;
    // The file dialog is replaced so the test can read its title and filters and choose the
    // answer. An empty answer means cancel.
    set_open_file_dialog([&](QWidget* parent, const std::string& t, const auto& filters) {
        title = t;
        EXPECT_EQ(filters.size(), 2u);
        EXPECT_EQ(filters[0].pattern, "*.csv*");
        on_top_while_asking = parent->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        return chosen;
    });
    QWidget* chooser = chooser_for_dog();
    ASSERT_NE(chooser, nullptr);
    show_descriptions(chooser, {"mesh"});
    // MeSH offers only "Save without meaning", so dog is stored with an empty definition and count
    // 3.
    click(widget<QCheckBox>(chooser, "definition_0"));
    click(widget<QPushButton>(chooser, "store"));
    settle();

    chosen.clear(); // the expert cancels: nothing changes
    choose_from_menu(exploration, "download_existing");
    EXPECT_EQ(title, "Select a File");
    // The window drops its stay-on-top flag while the dialog is open and gets it back afterwards.
    EXPECT_FALSE(on_top_while_asking);
    EXPECT_TRUE(exploration->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // After a cancel, the stored row remains for a later download.
    EXPECT_EQ(gather_rows(term_table()).size(), 1u);

    chosen = (workdir.path() / "terms.csv").string();
    choose_from_menu(exploration, "download_existing");
    // The file's dog row with count 2 merges with the stored count 3 into 5.
    EXPECT_EQ(read_file("terms.csv"), "Things,Definition,No. of Occurences,Synonyms\n"
                                      "dog,,5,\n");
    EXPECT_TRUE(gather_rows(term_table()).empty());
}

} // namespace
} // namespace varnelo
