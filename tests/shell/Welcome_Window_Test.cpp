/*
 * Tests the welcome window: its exact read-only description, its layout, and the Get Started
 * button, which deletes the window and opens a visible main window. It also tests that the
 * start-up folder setup creates only the working folders that are missing.
 */
#include "Temp_Folder.hpp"
#include "gui/Gui_Test.hpp"
#include "shell/Start_Up.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <fstream>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

// The text must match exactly, including the leading newline, trailing spaces and uneven spacing
// before the numbered items. Non-ASCII characters are written as UTF-8 escapes, so the bytes are
// read with fromUtf8.
const QString expected_description = QString::fromUtf8(
    "\n"
    "Varnelo is a platform designed to support ontology development by automating selected "
    "steps of the methodology while keeping human expertise central to the process. Since "
    "ontology development is an inherently intellectual task, Varnelo does not replace the "
    "ontology developer; rather, it provides suggestions that must be validated and refined by "
    "the human expert. The system uses NLP techniques, particularly linguistic pattern "
    "matching, to identify and structure knowledge components. A domain can be modeled "
    "flexibly, based on the user\xe2\x80\x99s needs and perspectives, with Varnelo ensuring that "
    "human decision-making remains at the core. \n\n"
    " Varnelo broadly serves the following purposes:\n"
    " 1. Extract terms as classes (entity types), relations between entities (associative "
    "relationships), and instances (named entities)\n"
    " 2. Extraction of term definitions from various sources \n"
    "3. Identify genus\xe2\x80\x93species and whole\xe2\x80\x93part relations between classes\n"
    " 4. Perform concept mapping to existing ontologies\n"
    " 5. Provide an interface for querying and updating ontologies using SPARQL");

TEST(WelcomeWindow, ShowsTheExactReadOnlyCentredDescription) {
    QWidget* welcome = welcome_window();
    auto* box = welcome->findChild<QTextEdit*>("description");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(welcome->windowTitle(), "Varnelo");
    EXPECT_EQ(welcome->size(), QSize(1000, 600));
    EXPECT_EQ(box->toPlainText(), expected_description);
    EXPECT_EQ(box->pos(), QPoint(15, 80));
    EXPECT_EQ(box->alignment(), Qt::AlignHCenter);
    EXPECT_TRUE(box->isReadOnly());

    // Typing and a backspace are sent to the focused box; because it is read-only, its text must
    // stay unchanged.
    box->setFocus();
    QTest::keyClicks(box, "typed");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->toPlainText(), expected_description);
    // The test owns this window, so it deletes it to keep it out of later tests.
    delete welcome;
}

TEST(WelcomeWindow, GetStartedReplacesItWithTheMainWindow) {
    // The main window reads the working folders, so the test runs inside its own temporary folder.
    testing::TempFolder workdir(true);
    QPointer<QWidget> welcome = welcome_window();
    auto* start = testing::widget<QPushButton>(welcome, "get_started");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), "Get Started!");
    EXPECT_EQ(start->pos(), QPoint(400, 470));
    testing::click(start);
    testing::settle();
    // The welcome window has been deleted, not just hidden.
    EXPECT_TRUE(welcome.isNull());
    QMainWindow* main = nullptr;
    // Searches the top-level widgets for the visible main window that Get Started opened.
    for (auto* w : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) {
            main = m;
        }
    }
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), "Varnelo");
    delete main;
}

TEST(StartUp, CreatesOnlyTheMissingWorkingFolders) {
    testing::TempFolder root;
    std::filesystem::create_directory(root / "Results");
    std::ofstream(root / "Results" / "kept.csv") << "x";
    // Results and its file exist beforehand; the other two folders must be created and the
    // existing file must survive.
    ensure_working_folders(root.path());
    for (const char* f : {"Dictionaries", "Knowledge_Bases", "Results"}) {
        EXPECT_TRUE(std::filesystem::is_directory(root / f)) << f;
    }
    EXPECT_TRUE(std::filesystem::exists(root / "Results" / "kept.csv"));
}

} // namespace
} // namespace varnelo
