/*
 * Drives the SPARQL query window through its widgets as a user would, and checks its layout,
 * loading and prefix listing, local and endpoint queries, updates with their save questions,
 * uploads, deletes and the query box placeholder. The fixture runs in a temporary working folder
 * holding Knowledge_Bases, writes small ontologies there, and resets the shared query state before
 * and after each test, so loaded files never carry over. Helpers find widgets by object name and
 * tell apart the many top-level windows titled Varnelo by a named child: a results tree, a message
 * label or a yes button. Endpoint runs answer asynchronously, so those tests wait with qWaitFor
 * before reading windows.
 */
#include "Loopback_Endpoint.hpp"
#include "Temp_Folder.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Gui_Test.hpp"
#include "gui/Settings_Store.hpp"
#include "platform/Files.hpp"
#include "query/SPARQL.hpp"
#include "query/SPARQL_Window.hpp"
#include "shell/GUI_functions.hpp"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeView>
#include <gtest/gtest.h>

// Failures show texts, not their bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace varnelo {
namespace {

using testing::click;
using testing::label_texts;
using testing::settle;
using testing::widget;
using testing::windows_titled;

// Used both in the generated ontology and in the expected prefix text, so the two sides always
// match.
constexpr const char* rdf_ns = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// A small ontology whose root declares `prefix` for `ns`, with two classes labelled in it.
std::string ontology(const std::string& prefix, const std::string& ns) {
    return R"(<?xml version="1.0"?>
<rdf:RDF xmlns=")" +
           ns + R"(" xml:base=")" + ns + R"(" xmlns:)" + prefix + R"(=")" + ns +
           R"(" xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#" xmlns:rdf=")" + rdf_ns +
           R"(">
  <rdf:Description rdf:about=")" +
           ns + R"(Cell"><rdfs:label xml:lang="en">cell</rdfs:label></rdf:Description>
  <rdf:Description rdf:about=")" +
           ns +
           R"(Nucleus"><rdfs:label rdf:datatype="http://www.w3.org/2001/XMLSchema#string">nucleus</rdfs:label></rdf:Description>
</rdf:RDF>
)";
}

// Each test gets its own temporary working folder and a cleared query state.
class QueryWindowTest : public ::testing::Test {
protected:
    // The workdir member is initialised before this body runs, so Knowledge_Bases is created
    // inside the temporary folder; query_state is cleared so that no earlier test's loaded files
    // remain.
    QueryWindowTest() {
        std::filesystem::create_directories("Knowledge_Bases");
        query::query_state() = {};
    }
    // Cleared again on the way out, before workdir is destroyed, because a destructor body runs
    // before the destructors of its members.
    ~QueryWindowTest() override { query::query_state() = {}; }

    static void add_file(const std::string& name, const std::string& prefix = "ex") {
        write_file_atomically(std::filesystem::path("Knowledge_Bases") / name,
                              ontology(prefix, "http://example.org/" + prefix + "#"));
    }

    // The query window, open and active so that clicks give the focus as they would on a desktop.
    static QWidget* open() {
        QWidget* root = Query_Engine();
        // Without an active window, clicks would not move the keyboard focus, and the placeholder
        // test depends on focus changes.
        QApplication::setActiveWindow(root);
        settle();
        return root;
    }

    // The window's check-box labels, as one line each, in the window's order.
    static QStringList listed(QWidget* root) {
        QStringList names;
        // The names kg_0, kg_1 and so on are probed in turn, and the first missing number ends the
        // list, so the result follows the numbering of the boxes.
        for (int i = 0;; ++i) {
            auto* box = root->findChild<QCheckBox*>(QString("kb_%1").arg(i));
            if (box == nullptr) {
                return names;
            }
            // Labels wrap onto several lines, so removing the '\n' characters rebuilds the file
            // name; for example, the 31-character a_rather_long_ontology_name.owl comes back in
            // one piece.
            names << box->text().remove('\n');
        }
    }

    static void tick(QWidget* root, const QString& name) {
        const auto names = listed(root);
        // An ASSERT inside a void helper returns only from tick; the calling test keeps running
        // after the failure is recorded.
        ASSERT_TRUE(names.contains(name)) << name.toStdString();
        // A box's number equals its position in listed, because listed walks kg_N upward from
        // zero.
        click(widget<QCheckBox>(root, QString("kb_%1").arg(names.indexOf(name))));
    }

    // A query window on which the named files are ticked and loaded.
    static QWidget* open_loaded(const QStringList& names) {
        QWidget* root = open();
        for (const auto& name : names) {
            tick(root, name);
        }
        // Load is clicked even for an empty list, which the nothing-ticked test relies on to leave
        // the KG box empty.
        click(widget<QPushButton>(root, "load_kg"));
        return root;
    }

    static void type_query(QWidget* root, const QString& text) {
        auto* box = widget<QTextEdit>(root, "query");
        // Clicking the viewport first gives the box focus, and the first focus clears the
        // placeholder, so the typed keys do not join its text.
        click(box->viewport());
        QTest::keyClicks(box, text);
    }

    // The open windows of one kind, told apart by what they hold.
    template <typename T> static QList<QWidget*> windows_with(const QString& name) {
        QList<QWidget*> found;
        // Every window of the application shares this title, so only the named child identifies
        // its kind.
        for (auto* w : windows_titled("Varnelo")) {
            if (w->findChild<T*>(name) != nullptr) {
                found << w;
            }
        }
        return found;
    }
    static QList<QWidget*> result_windows() { return windows_with<QTreeView>("results"); }
    static QList<QWidget*> messages() { return windows_with<QLabel>("message"); }
    static QList<QWidget*> questions() { return windows_with<QPushButton>("yes"); }

    static QString label_of(QWidget* window) {
        auto* label = window->findChild<QLabel*>("label");
        // Endpoint result windows have no label, so they yield an empty string here.
        return label != nullptr ? label->text() : QString();
    }

    static QStringList headings(QWidget* window) {
        auto* model = window->findChild<QTreeView*>("results")->model();
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c) {
            // Local runs number their columns "1", "2" and so on, while endpoint runs use the
            // variable names.
            texts << model->headerData(c, Qt::Horizontal).toString();
        }
        return texts;
    }

    static QList<QStringList> lines(QWidget* window) {
        auto* model = window->findChild<QTreeView*>("results")->model();
        QList<QStringList> rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c) {
                // Display text of each cell; an unbound cell reads as an empty string.
                cells << model->index(r, c).data().toString();
            }
            rows << cells;
        }
        return rows;
    }

    static QStringList message_texts() {
        QStringList texts;
        for (auto* w : messages()) {
            texts << w->findChild<QLabel*>("message")->text();
        }
        return texts;
    }

    // Constructed before the constructor body, which relies on it for the relative Knowledge_Bases
    // path.
    testing::TempFolder workdir{true};
};

TEST_F(QueryWindowTest, TheMainWindowsMenuEntryOpensIt) {
    MainWindow* main = Annotator_window();
    // The entry is looked up by its menu text; triggering it is enough to open the query window.
    main->menu_entries.at("SPARQL Query")->trigger();
    settle();
    // Only the query window has an execute button, which is how it is found among the windows.
    const auto opened = windows_with<QPushButton>("execute");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(label_texts(opened[0]).first(), "Querying the KGs with SPARQL");
}

TEST_F(QueryWindowTest, ThreeFilesPlaceTheBoxesAndPushTheButtonsDown) {
    add_file("a.rdf");
    add_file("a_rather_long_ontology_name.owl");
    add_file("c.rdf");
    QWidget* root = open();
    EXPECT_EQ(root->size(), QSize(1400, 800));
    // With three files the boxes sit at x 1250 and y 100, 150 and 200, fifty apart.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(widget<QCheckBox>(root, QString("kb_%1").arg(i))->pos(),
                  QPoint(1250, 100 + 50 * i));
    }
    // The load and delete buttons sit side by side at y 270, below the third box, and refresh sits
    // a row lower at 320.
    EXPECT_EQ(widget<QPushButton>(root, "load_kg")->pos(), QPoint(1200, 270));
    EXPECT_EQ(widget<QPushButton>(root, "delete")->pos(), QPoint(1300, 270));
    EXPECT_EQ(widget<QPushButton>(root, "refresh")->pos(), QPoint(1250, 320));
    // Labels wrap at 20 characters, in the folder's own order.
    for (auto* box : root->findChildren<QCheckBox*>()) {
        for (const auto& line : box->text().split('\n')) {
            EXPECT_LE(line.size(), 20) << box->text().toStdString();
        }
    }
    QStringList expected;
    // The expected order is list_folder's own order, not a sorted one.
    for (const auto& name : list_folder("Knowledge_Bases")) {
        expected << QString::fromStdString(name);
    }
    EXPECT_EQ(listed(root), expected);
    // Before any load, the prefix box holds only its heading.
    EXPECT_EQ(widget<QTextEdit>(root, "prefixes")->toPlainText(), "PREFIXES");
}

TEST_F(QueryWindowTest, LoadKgFillsTheKgBoxAndThePrefixBox) {
    add_file("a.rdf", "cell");
    add_file("b.owl", "anat");
    QWidget* root = open();
    // The endpoint box is filled first so the test can show that a load empties it.
    QTest::keyClicks(widget<QLineEdit>(root, "endpoint"), "http://127.0.0.1:9/sparql");
    tick(root, "a.rdf");
    tick(root, "b.owl");
    click(widget<QPushButton>(root, "load_kg"));

    const QStringList order = listed(root);
    // The KG box joins the ticked names in window order, with commas and no spaces.
    EXPECT_EQ(widget<QLineEdit>(root, "kg")->text(), order.join(','));
    EXPECT_EQ(widget<QLineEdit>(root, "endpoint")->text(), "");
    auto block = [](const QString& name) {
        const QString prefix = name == "a.rdf" ? "cell" : "anat";
        return "\n\n" + name.toUpper() + "\n" + prefix + ": http://example.org/" + prefix +
               "#\n rdfs: http://www.w3.org/2000/01/rdf-schema#\n rdf: " + rdf_ns;
    };
    EXPECT_EQ(widget<QTextEdit>(root, "prefixes")->toPlainText(),
              "PREFIXES" + block(order[0]) + block(order[1]));
    // The shared state lists the loaded files in the same order as the KG box.
    EXPECT_EQ(query::query_state().loaded_files,
              (std::vector<std::string>{order[0].toStdString(), order[1].toStdString()}));
}

TEST_F(QueryWindowTest, NothingTickedThenExecuteSaysNoSpecifications) {
    add_file("a.rdf");
    // Load is clicked with nothing ticked, so the KG box stays empty.
    QWidget* root = open_loaded({});
    EXPECT_EQ(widget<QLineEdit>(root, "kg")->text(), "");
    type_query(root, "SELECT ?s WHERE { ?s ?p ?o }");
    click(widget<QPushButton>(root, "execute"));
    // Exactly one message window is open, holding this text.
    EXPECT_EQ(message_texts(), QStringList{"No specifications given to run a query"});

    // Something typed into the KG box without a load or an upload has nothing to run on.
    QTest::keyClicks(widget<QLineEdit>(root, "kg"), "a.rdf");
    ::testing::internal::CaptureStdout();
    // With text in the KG box but nothing loaded, execute prints to standard output instead of
    // opening a window.
    click(widget<QPushButton>(root, "execute"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Need a KG to query\n");
    // Still one message window: the earlier one, and no new one was added.
    EXPECT_EQ(message_texts().size(), 1);
    EXPECT_TRUE(result_windows().empty());
}

TEST_F(QueryWindowTest, PrefixesStopAtAFileThatIsNotXmlAndTheErrorNamesIt) {
    add_file("good.rdf");
    // Not XML, so reading its prefixes fails, and the error names the file.
    write_file_atomically("Knowledge_Bases/bad.rdf", "no markup at all");
    QWidget* root = open();
    tick(root, "good.rdf");
    tick(root, "bad.rdf");
    ::testing::internal::CaptureStderr();
    click(widget<QPushButton>(root, "load_kg"));
    // The error goes to standard error and gives the file's path relative to the working folder.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Knowledge_Bases/bad.rdf"),
              std::string::npos);
    const QString shown = widget<QTextEdit>(root, "prefixes")->toPlainText();
    // The files before the bad one are shown; the load itself stands.
    EXPECT_EQ(shown.contains("GOOD.RDF"), listed(root).first() == "good.rdf")
        << shown.toStdString();
    EXPECT_FALSE(shown.contains("BAD.RDF"));
    // Both files stay loaded even though the prefix listing stopped.
    EXPECT_EQ(query::query_state().loaded_files.size(), 2u);
}

TEST_F(QueryWindowTest, RejectedQueryOpensNothingAndTheErrorNamesTheFile) {
    add_file("a.rdf");
    QWidget* root = open_loaded({"a.rdf"});
    // The prefix nope: is declared neither in the query nor in the file, so the query is rejected.
    type_query(root, "SELECT ?s WHERE { ?s nope:x ?o }");
    ::testing::internal::CaptureStderr();
    click(widget<QPushButton>(root, "execute"));
    // The rejection is reported on standard error and names the file the query ran on.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Knowledge_Bases/a.rdf"),
              std::string::npos);
    EXPECT_TRUE(result_windows().empty());
    EXPECT_TRUE(messages().empty());
}

TEST_F(QueryWindowTest, SelectOnTwoFilesOpensOneResultWindowEach) {
    add_file("a.rdf");
    add_file("b.rdf");
    QWidget* root = open_loaded({"a.rdf", "b.rdf"});
    // The file's own prefixes are bound; literals show their lexical form only.
    type_query(root, "SELECT ?c ?l WHERE { ?c rdfs:label ?l } ORDER BY ?c");
    click(widget<QPushButton>(root, "execute"));

    const auto windows = result_windows();
    // Each loaded file is queried on its own, giving one result window per file.
    ASSERT_EQ(windows.size(), 2);
    QStringList labels;
    for (auto* w : windows) {
        labels << label_of(w);
        EXPECT_EQ(w->size(), QSize(1500, 400));
        EXPECT_EQ(headings(w), (QStringList{"1", "2"}));
        // Both files use the default ex prefix, so their rows are identical; the language tag and
        // the datatype are not shown.
        EXPECT_EQ(lines(w), (QList<QStringList>{{"http://example.org/ex#Cell", "cell"},
                                                {"http://example.org/ex#Nucleus", "nucleus"}}));
        auto* view = w->findChild<QTreeView*>("results");
        EXPECT_EQ(view->header()->sectionSize(0), 455);
        // Cells are centred.
        EXPECT_EQ(view->model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                  Qt::AlignCenter);
    }
    // Sorted because the order of the windows is not fixed.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"a.rdf", "b.rdf"}));
}

// An empty SELECT shows the headings "s p o" rather than its own variable, and a CONSTRUCT shows
// numbered columns 1 2 3. Text that does not parse gives one message, and an INSERT DATA missing
// its object gives another.
TEST_F(QueryWindowTest, EachShapeAndMessageOfALocalRun) {
    struct Case {
        const char* query;
        const char* shows; // the message, the truth value, or the headings of the table
    };
    const Case cases[] = {
        {"ASK { ex:Cell rdfs:label \"cell\"@en }", "True"},
        {"ASK { ex:Cell rdfs:label \"bone\"@en }", "False"},
        {"SELECT ?c WHERE { ?c rdfs:label \"bone\"@en }", "s p o"},
        {"CONSTRUCT { ?c a ex:Thing } WHERE { ?c rdfs:label ?l }", "1 2 3"},
        {"hello there", "Wrong Query Format!"},
        {"INSERT DATA { ex:Cell ex:partOf }", "Failed to update Graph!"},
    };
    add_file("a.rdf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // A fresh loaded window for each case, since every window is closed at the end of the
        // previous pass.
        QWidget* root = open_loaded({"a.rdf"});
        type_query(root, c.query);
        click(widget<QPushButton>(root, "execute"));
        QStringList seen = message_texts();
        for (auto* w : windows_with<QTextEdit>("truth")) {
            seen << w->findChild<QTextEdit*>("truth")->toPlainText();
            EXPECT_EQ(label_of(w), "Knowledge_Bases/a.rdf");
        }
        for (auto* w : result_windows()) {
            seen << headings(w).join(' ');
            EXPECT_EQ(label_of(w), "a.rdf");
        }
        // Each case shows exactly one thing: a message, a truth value or a table.
        EXPECT_EQ(seen, QStringList{c.shows});
        // Every top-level widget is closed, the query window included, so the next case starts its
        // window counts from zero.
        for (auto* w : QApplication::topLevelWidgets()) {
            w->close();
        }
        settle();
    }
}

TEST_F(QueryWindowTest, InsertDataAsksOncePerFileAndSavesFileByFile) {
    add_file("a.rdf");
    add_file("b.rdf");
    // b's bytes are kept so the test can show that answering no leaves the file untouched.
    const std::string b_before = read_file("Knowledge_Bases/b.rdf");
    QWidget* root = open_loaded({"a.rdf", "b.rdf"});
    type_query(root, "INSERT DATA { ex:Bone rdfs:label \"bone\" }");
    click(widget<QPushButton>(root, "execute"));

    // Keyed by each question's windowFilePath; QMap keeps its keys sorted, so the comparison does
    // not depend on the order of the windows.
    QMap<QString, QWidget*> asked;
    for (auto* w : questions()) {
        EXPECT_EQ(label_of(w),
                  "Graph Updated! Do you want to save the changes in the existing graph?");
        asked[w->windowFilePath()] = w;
    }
    ASSERT_EQ(asked.keys(), (QStringList{"Knowledge_Bases/a.rdf", "Knowledge_Bases/b.rdf"}));
    click(widget<QPushButton>(asked["Knowledge_Bases/a.rdf"], "yes"));
    click(widget<QPushButton>(asked["Knowledge_Bases/b.rdf"], "no"));
    settle();
    // Each answer closes its question.
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(read_file("Knowledge_Bases/b.rdf"), b_before);

    // The saved file parses again and holds the new triple.
    root = open_loaded({"a.rdf"});
    type_query(root, "SELECT ?l WHERE { ex:Bone rdfs:label ?l }");
    click(widget<QPushButton>(root, "execute"));
    ASSERT_EQ(result_windows().size(), 1);
    // The plain literal comes back as its lexical form only.
    EXPECT_EQ(lines(result_windows()[0]), QList<QStringList>{{"bone"}});
}

TEST_F(QueryWindowTest, SaveThatRdfXmlCannotHoldSaysWhyAndKeepsTheFile) {
    add_file("a.rdf");
    const std::string before = read_file("Knowledge_Bases/a.rdf");
    QWidget* root = open_loaded({"a.rdf"});
    // The predicate's last segment, 123, begins with a digit, and an XML element name cannot begin
    // with a digit, so RDF/XML cannot write this predicate as a property element.
    type_query(root, "INSERT DATA { ex:Cell <http://example.org/p/123> \"x\" }");
    click(widget<QPushButton>(root, "execute"));
    ASSERT_EQ(questions().size(), 1);
    click(widget<QPushButton>(questions()[0], "yes"));
    settle();
    const auto said = message_texts();
    ASSERT_EQ(said.size(), 1);
    // The message names both the file and the predicate that could not be written.
    EXPECT_TRUE(said[0].contains("Knowledge_Bases/a.rdf")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("http://example.org/p/123")) << said[0].toStdString();
    EXPECT_EQ(read_file("Knowledge_Bases/a.rdf"), before);
}

TEST_F(QueryWindowTest, EndpointUrlWinsOverLoadedFiles) {
    // The endpoint serves a fixed JSON result whose head lists label before cls; its second
    // binding has no cls.
    testing::LoopbackEndpoint endpoint([](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"head": {"vars": ["label", "cls"]}, "results": {"bindings": [
            {"cls": {"type": "uri", "value": "http://e/A"},
             "label": {"type": "literal", "value": "a", "xml:lang": "en"}},
            {"label": {"type": "literal", "value": "b"}}]}})",
                      "application/sparql-results+json");
    });
    add_file("a.rdf");
    QWidget* root = open_loaded({"a.rdf"});
    // Typed after the load, because a load clears the endpoint box.
    QTest::keyClicks(widget<QLineEdit>(root, "endpoint"), QString::fromStdString(endpoint.url()));
    const QString text = "SELECT ?label ?cls WHERE { ?cls rdfs:label ?label }";
    type_query(root, text);
    click(widget<QPushButton>(root, "execute"));

    // The endpoint answers asynchronously; the test waits up to ten seconds for a result window.
    ASSERT_TRUE(QTest::qWaitFor([] { return !result_windows().isEmpty(); }, 10000));
    settle();
    const auto windows = result_windows();
    ASSERT_EQ(windows.size(), 1);
    // The headings follow head.vars, in that order.
    EXPECT_EQ(headings(windows[0]), (QStringList{"label", "cls"}));
    // The binding without cls gives an empty cell.
    EXPECT_EQ(lines(windows[0]), (QList<QStringList>{{"a", "http://e/A"}, {"b", ""}}));
    EXPECT_EQ(windows[0]->findChild<QLabel*>("label"), nullptr);
    // The query text reaches the endpoint unchanged as the "query" parameter, with rdfs: left
    // undeclared.
    EXPECT_EQ(QString::fromStdString(endpoint.last().get_param_value("query")), text);
    // Once the answer arrives, the execute button is enabled again and the busy cursor is gone.
    EXPECT_TRUE(widget<QPushButton>(root, "execute")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QueryWindowTest, SlowEndpointEndsInAMessageAndTheWindowStaysUsable) {
    Settings quick;
    // A one-second limit against an endpoint that sleeps for 1.5 s, so the limit is always
    // exceeded.
    quick.sparql_timeout_seconds = 1;
    use_settings(quick);
    testing::LoopbackEndpoint endpoint([](const httplib::Request&, httplib::Response& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        r.set_content(R"({"boolean": true})", "application/sparql-results+json");
    });
    QWidget* root = open();
    QTest::keyClicks(widget<QLineEdit>(root, "endpoint"), QString::fromStdString(endpoint.url()));
    type_query(root, "ASK { ?s ?p ?o }");
    click(widget<QPushButton>(root, "execute"));
    // While the endpoint thinks, the expert sees the busy cursor and can still use the window.
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(widget<QPushButton>(root, "execute")->isEnabled());
    // Load still works while the request runs; clearing the endpoint box proves that the window
    // handled the click.
    click(widget<QPushButton>(root, "load_kg"));
    EXPECT_EQ(widget<QLineEdit>(root, "endpoint")->text(), "");

    ASSERT_TRUE(QTest::qWaitFor([] { return !messages().isEmpty(); }, 10000));
    EXPECT_TRUE(message_texts()[0].contains("did not answer within the time limit of 1 s"))
        << message_texts()[0].toStdString();
    // The late true answer never opens a truth window.
    EXPECT_TRUE(windows_with<QTextEdit>("truth").isEmpty());
    EXPECT_TRUE(widget<QPushButton>(root, "execute")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QueryWindowTest, UploadCopiesTheFileAndRunsOnThePlaceItCameFrom) {
    add_file("a.rdf");
    std::filesystem::create_directories("my.files");
    write_file_atomically("my.files/up.owl", ontology("up", "http://example.org/up#"));
    const std::string chosen = (workdir / "my.files/up.owl").string();
    std::string title;
    // The stub records the dialog's title and returns the chosen path without showing a dialog.
    set_open_file_dialog([&](QWidget*, const std::string& t, const std::vector<FileFilter>&) {
        title = t;
        return chosen;
    });
    QWidget* root = open_loaded({"a.rdf"});
    click(widget<QPushButton>(root, "upload_kg"));
    settle();
    EXPECT_EQ(title, "Select a File");
    // The copy in Knowledge_Bases holds the same bytes as the source.
    EXPECT_EQ(read_file("Knowledge_Bases/up.owl"), read_file(chosen));

    // Refreshed: the new window lists the copy and starts with empty boxes.
    const auto open_windows = windows_with<QPushButton>("upload_kg");
    ASSERT_EQ(open_windows.size(), 1);
    root = open_windows[0];
    EXPECT_TRUE(listed(root).contains("up.owl"));
    EXPECT_EQ(widget<QLineEdit>(root, "kg")->text(), "");
    QTest::keyClicks(widget<QLineEdit>(root, "kg"), "x");
    type_query(root, "SELECT ?c WHERE { ?c rdfs:label \"cell\"@en }");
    click(widget<QPushButton>(root, "execute"));
    const auto windows = result_windows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(label_of(windows[0]), QString::fromStdString(chosen));
    EXPECT_EQ(lines(windows[0]), QList<QStringList>{{"http://example.org/up#Cell"}});
}

TEST_F(QueryWindowTest, DeleteRemovesTheTickedFilesAndRefreshes) {
    add_file("a.rdf");
    add_file("b.rdf");
    QWidget* root = open();
    tick(root, "a.rdf");
    click(widget<QPushButton>(root, "delete"));
    settle();
    // Only the ticked file is removed from disk.
    EXPECT_EQ(list_folder("Knowledge_Bases"), std::vector<std::string>{"b.rdf"});
    const auto open_windows = windows_with<QPushButton>("upload_kg");
    ASSERT_EQ(open_windows.size(), 1);
    // The refreshed window lists only the file that is left.
    EXPECT_EQ(listed(open_windows[0]), QStringList{"b.rdf"});
}

TEST_F(QueryWindowTest, PlaceholderGoesAtTheFirstFocusAndNeverComesBack) {
    QWidget* root = open();
    auto* box = widget<QTextEdit>(root, "query");
    // Before any focus, the box holds its placeholder text.
    EXPECT_TRUE(box->toPlainText().startsWith("Write your Query here(add the Prefixes"));
    click(box->viewport());
    EXPECT_EQ(box->toPlainText(), "");
    // Focus moves away and then returns; the box stays empty, so the placeholder is not restored.
    click(widget<QLineEdit>(root, "endpoint"));
    click(box->viewport());
    EXPECT_EQ(box->toPlainText(), "");
}

} // namespace
} // namespace varnelo
