/*
 * Drives the resource manager window through Qt the way a user would, then checks the files stored
 * in Knowledge_Bases and Dictionaries, the visible labels, and which window stays on top. The
 * fixture swaps the open-file dialog for a stub that records its title and filters and returns
 * chosen, so a test sets chosen before it clicks upload_files. Buttons are found by object name or
 * visible text, and deferred deletions are run after each click. TurtleUpload adds a converter
 * command to the settings, so .ttl uploads go through conversion first.
 */
#include "Temp_Folder.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Gui_Test.hpp"
#include "gui/Settings_Store.hpp"
#include "platform/Files.hpp"
#include "resources/Base_Addition_Window.hpp"
#include "resources/Resource_Dictionary.hpp"
#include "shell/GUI_functions.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

// Source files for uploads and the golden dictionary used for comparison.
const std::string fixtures = VARNELO_FIXTURES "/convert/";

class ResourceManager : public ::testing::Test {
protected:
    // The stub captures this, so it reads chosen when the dialog opens rather than when the
    // fixture is built. Tests can therefore set chosen at any time before they click. Each filter
    // is recorded as "name pattern", for example "OWL Files *.owl*".
    ResourceManager() {
        std::filesystem::create_directories("Knowledge_Bases");
        std::filesystem::create_directories("Dictionaries");
        set_open_file_dialog(
            [this](QWidget*, const std::string& title, const std::vector<FileFilter>& filters) {
                dialog_title = title;
                dialog_filters.clear();
                for (const auto& f : filters) {
                    dialog_filters.push_back(f.name + " " + f.pattern);
                }
                return chosen;
            });
    }
    // Copies a file into an uploads folder whose own name has a dot, as a user's folders may.
    std::string upload_source(const std::string& fixture, const std::string& name) {
        // The uploads folder is named my.uploads, so any stem that was cut at the folder's dot
        // instead of the file's would show up in the stored name.
        const auto path = workdir / "my.uploads" / name;
        std::filesystem::create_directories(path.parent_path());
        write_file_atomically(path, read_file(fixtures + fixture));
        return path.string();
    }

    // Deferred deletions of covered widgets happen before the test looks.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Presses the visible button of that name with the mouse, as a user would.
    static void click(QWidget* window, const QString& name) {
        // The loop keeps the last visible match, so a hidden button with the same object name
        // never takes the click. If none is visible, the assertion ends the test.
        QPushButton* pressed = nullptr;
        for (auto* b : window->findChildren<QPushButton*>(name)) {
            if (b->isVisible()) {
                pressed = b;
            }
        }
        ASSERT_NE(pressed, nullptr) << name.toStdString();
        testing::click(pressed);
        settle();
    }

    // Returns the first visible button with that text. nullptr means no such button is showing,
    // which tests use to check that a button is absent.
    static QPushButton* find_button(QWidget* window, const QString& text) {
        for (auto* b : window->findChildren<QPushButton*>()) {
            if (b->text() == text && b->isVisible()) {
                return b;
            }
        }
        return nullptr;
    }

    // Counts only visible buttons, so a second upload that leaves exactly one Import Files button
    // showing gives 1.
    static int count_buttons(QWidget* window, const QString& text) {
        const auto buttons = window->findChildren<QPushButton*>();
        return static_cast<int>(std::count_if(buttons.begin(), buttons.end(), [&](auto* b) {
            return b->text() == text && b->isVisible();
        }));
    }

    // Hidden labels are left out, so the list holds only what a user could read.
    static QStringList labels(QWidget* window) {
        QStringList texts;
        for (auto* l : window->findChildren<QLabel*>()) {
            if (l->isVisible()) {
                texts << l->text();
            }
        }
        return texts;
    }

    static bool on_top(QWidget* window) {
        return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    }

    // Sorted so that comparisons do not depend on the order in which list_folder returns names.
    static std::vector<std::string> sorted_listing(const char* folder) {
        auto names = list_folder(folder);
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempFolder workdir{true};
    std::string chosen;
    std::string dialog_title;
    std::vector<std::string> dialog_filters;
};

// Opening the manager from add_new must clear the stay-on-top flag of the calling window. The
// manager is found among the other visible top-level windows titled Varnelo. Before any upload it
// shows Upload Files and Clear, but no Import Files.
TEST_F(ResourceManager, AddNewOpensTheManagerAndTheCallerStopsStayingOnTop) {
    MainWindow* main = Annotator_window();
    main->window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    main->window->show();
    testing::click(testing::widget<QPushButton>(main->window, "add_new"));

    QWidget* manager = nullptr;
    for (auto* w : QApplication::topLevelWidgets()) {
        // Any earlier window with the same title is passed over in favour of the last one found.
        if (w != main->window && w->isVisible() && w->windowTitle() == "Varnelo") {
            manager = w;
        }
    }
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->size(), QSize(620, 600));
    EXPECT_FALSE(on_top(main->window));
    EXPECT_TRUE(labels(manager).contains(
        "Interface for Uploading Knowledge Resources & Clearing the Directory"));
    EXPECT_TRUE(labels(manager).contains(QString::fromStdString(settings().credit)));
    EXPECT_NE(find_button(manager, "Upload Files"), nullptr);
    EXPECT_NE(find_button(manager, "Clear all the files loaded in Varnelo"), nullptr);
    EXPECT_EQ(find_button(manager, "Import Files"), nullptr);
}

// Walks the whole flow: the upload copies the file to Knowledge_Bases/garden without its
// extension, Import writes the dictionary, Done closes the manager and puts the caller back on
// top, and Refresh rebuilds the caller's list.
TEST_F(ResourceManager, UploadImportDoneThenRefreshListsTheDictionary) {
    MainWindow* main = Annotator_window();
    QPointer<QWidget> manager = Add(main->window);
    chosen = upload_source("garden.owl", "garden.owl");

    click(manager, "upload_files");
    EXPECT_EQ(dialog_title, "Select a File");
    EXPECT_EQ(dialog_filters, (std::vector<std::string>{"RDF Files *.rdf*", "OWL Files *.owl*",
                                                        "TTL Files *.ttl*", "All Files *.*"}));
    EXPECT_EQ(read_file("Knowledge_Bases/garden"), read_file(chosen));
    EXPECT_TRUE(labels(manager).contains("Upload Successful garden"));
    EXPECT_TRUE(labels(manager).contains("Please click on Import Files"));
    // After a plain upload the manager is not on top. A converted Turtle upload in
    // IsConvertedStoredAsXmlAndImported expects the opposite.
    EXPECT_FALSE(on_top(manager));
    EXPECT_TRUE(list_folder("Dictionaries").empty());

    click(manager, "import_files");
    // The golden dictionary of the same ontology, converted as Knowledge_Bases/garden.owl.
    const auto golden = QString::fromStdString(read_file(fixtures + "garden (9).json"))
                            .replace("Knowledge_Bases/garden.owl", "Knowledge_Bases/garden");
    // The golden file records Knowledge_Bases/garden.owl as its source, while this upload is
    // stored as Knowledge_Bases/garden. The path is replaced before comparing, and the rest must
    // match byte for byte.
    EXPECT_EQ(read_file("Dictionaries/garden (9).json"), golden.toStdString());
    EXPECT_TRUE(
        labels(manager).contains("Knowledge Base Creation Successful of garden successful"));
    EXPECT_TRUE(labels(manager).contains(
        "Press Refresh on the Annotation Window to update the added knowledge resources !!"));
    // Nothing changes in the calling window until it is refreshed.
    EXPECT_TRUE(main->boxes.empty());

    click(manager, "done");
    EXPECT_TRUE(manager.isNull());
    EXPECT_TRUE(on_top(main->window));

    click(main->window, "refresh");
    // Refresh must leave exactly one Varnelo window, holding one check box named after the
    // dictionary file without .json: "garden (9)".
    const auto shown = testing::windows_titled("Varnelo");
    ASSERT_EQ(shown.size(), 1);
    const auto boxes = shown.front()->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front()->text(), "garden (9)");
}

// The second upload of the same file is stored as pizza_1. Only one Import Files button may show,
// and after the second import the success label names pizza_1 and no longer pizza.
TEST_F(ResourceManager, UploadingPizzaTwiceStoresPizzaThenPizza1) {
    QPointer<QWidget> manager = Add(nullptr);
    chosen = upload_source("pizza.owl", "pizza.owl");
    click(manager, "upload_files");
    click(manager, "import_files");
    click(manager, "upload_files");
    EXPECT_EQ(count_buttons(manager, "Import Files"), 1);
    click(manager, "import_files");

    EXPECT_EQ(sorted_listing("Knowledge_Bases"), (std::vector<std::string>{"pizza", "pizza_1"}));
    EXPECT_EQ(sorted_listing("Dictionaries"),
              (std::vector<std::string>{"pizza (3).json", "pizza_1 (3).json"}));
    EXPECT_TRUE(
        labels(manager).contains("Knowledge Base Creation Successful of pizza_1 successful"));
    EXPECT_FALSE(
        labels(manager).contains("Knowledge Base Creation Successful of pizza successful"));
}

TEST_F(ResourceManager, CancelledDialogChangesNothing) {
    QPointer<QWidget> manager = Add(nullptr);
    const auto before = labels(manager);
    // The stub returns this empty choice, and the manager must then keep its labels, store nothing
    // and show no Import Files button.
    chosen = "";
    click(manager, "upload_files");
    EXPECT_EQ(labels(manager), before);
    EXPECT_TRUE(list_folder("Knowledge_Bases").empty());
    EXPECT_EQ(find_button(manager, "Import Files"), nullptr);
}

// Clearing deletes both folders' files at once. The caller was built while the pizza dictionary
// existed, so it keeps its one box until it is refreshed.
TEST_F(ResourceManager, ClearEmptiesBothFoldersButTheCallerListsUntilRefreshed) {
    write_file_atomically("Knowledge_Bases/pizza", "x");
    write_file_atomically("Dictionaries/pizza (3).json", R"({"PREFIX": {}})");
    MainWindow* main = Annotator_window();
    QPointer<QWidget> manager = Add(main->window);

    click(manager, "clear_all");
    EXPECT_TRUE(list_folder("Knowledge_Bases").empty());
    EXPECT_TRUE(list_folder("Dictionaries").empty());
    EXPECT_TRUE(labels(manager).contains("Knowledge Base Empty"));
    EXPECT_NE(find_button(manager, "Done"), nullptr);
    EXPECT_EQ(main->boxes.size(), 1u);
}

// The file is in a non-XML OWL syntax, so it is stored but cannot be imported. No dictionary, no
// success label and no Done button may appear.
TEST_F(ResourceManager, FailedImportShowsNoSuccessAndKeepsTheStoredFile) {
    QPointer<QWidget> manager = Add(nullptr);
    chosen = (workdir / "functional.owl").string();
    write_file_atomically(chosen, "Prefix(:=<http://x.org/o#>)\nOntology(<http://x.org/o>)\n");
    click(manager, "upload_files");
    click(manager, "import_files");
    EXPECT_EQ(list_folder("Knowledge_Bases"), std::vector<std::string>{"functional"});
    EXPECT_TRUE(list_folder("Dictionaries").empty());
    EXPECT_TRUE(labels(manager).filter("Knowledge Base Creation Successful").isEmpty());
    EXPECT_EQ(find_button(manager, "Done"), nullptr);
}

// "Upload Successful " has 18 characters and the hyphenated first word has 56, which makes 74,
// within 75. The label must break into lines of at most 75 characters, and joining its lines with
// spaces must give back the full text.
TEST_F(ResourceManager, LabelsBuiltFromFileNamesWrapAt75Characters) {
    QPointer<QWidget> manager = Add(nullptr);
    const std::string stem = "a-very-long-ontology-file-name-of-the-cell-biology-group with "
                             "several words in it and more";
    chosen = upload_source("pizza.owl", stem + ".owl");
    click(manager, "upload_files");
    const auto upload = labels(manager).filter("Upload Successful");
    ASSERT_EQ(upload.size(), 1);
    EXPECT_TRUE(upload.front().contains('\n'));
    for (const auto& line : upload.front().split('\n')) {
        EXPECT_LE(line.size(), 75) << line.toStdString();
    }
    EXPECT_EQ(upload.front().split('\n').join(' '),
              QString::fromStdString("Upload Successful " + stem));
}

// Points converter_command at the built varnelo-ttl2xml and prepares a .ttl upload, so each test
// here goes through conversion before storing.
class TurtleUpload : public ResourceManager {
protected:
    TurtleUpload() {
        Settings s;
        s.converter_command = VARNELO_BINARY_DIR "/varnelo-ttl2xml";
        use_settings(s);
        chosen = upload_source("onto.ttl", "onto.ttl");
    }
};

// The converted file is stored as onto.xml, but the upload label shows the stem onto. Import names
// onto.xml, and the dictionary keeps Knowledge_Bases/onto.xml as the source of every record.
TEST_F(TurtleUpload, IsConvertedStoredAsXmlAndImported) {
    QPointer<QWidget> manager = Add(nullptr);
    click(manager, "upload_files");
    EXPECT_EQ(list_folder("Knowledge_Bases"), std::vector<std::string>{"onto.xml"});
    EXPECT_TRUE(labels(manager).contains("Upload Successful onto"));
    EXPECT_TRUE(on_top(manager));

    click(manager, "import_files");
    EXPECT_TRUE(
        labels(manager).contains("Knowledge Base Creation Successful of onto.xml successful"));
    const auto d = read_resource_dictionary("Dictionaries/onto (4).json");
    const auto& nucleus = d.things.at("http://example.org/onto#Nucleus");
    // The label comes before the local name in words.
    EXPECT_EQ(nucleus.words, (std::vector<std::string>{"nucleus", "Nucleus"}));
    EXPECT_EQ(nucleus.subclassof, std::vector<std::string>{"http://example.org/onto#Cell"});
    EXPECT_EQ(nucleus.source_name, "Knowledge_Bases/onto.xml");
    EXPECT_EQ(d.things.at("http://example.org/onto#partOf").category, "Object Property");
    EXPECT_EQ(d.things.at("http://example.org/onto#myCell").types,
              std::vector<std::string>{"http://example.org/onto#Cell"});
}

TEST_F(TurtleUpload, NeverOverwritesAStoredOntology) {
    write_file_atomically("Knowledge_Bases/onto.xml", "an earlier onto.rdf");
    write_file_atomically("Knowledge_Bases/onto", "an earlier onto.owl");
    write_file_atomically("Knowledge_Bases/onto_1.xml", "an earlier conversion");
    QPointer<QWidget> manager = Add(nullptr);
    click(manager, "upload_files");
    click(manager, "import_files");
    EXPECT_EQ(sorted_listing("Knowledge_Bases"),
              (std::vector<std::string>{"onto", "onto.xml", "onto_1.xml", "onto_1_1.xml"}));
    EXPECT_EQ(read_file("Knowledge_Bases/onto.xml"), "an earlier onto.rdf");
    EXPECT_EQ(read_file("Knowledge_Bases/onto"), "an earlier onto.owl");
    EXPECT_EQ(read_file("Knowledge_Bases/onto_1.xml"), "an earlier conversion");
    EXPECT_TRUE(
        labels(manager).contains("Knowledge Base Creation Successful of onto_1_1.xml successful"));
    EXPECT_EQ(list_folder("Dictionaries"), std::vector<std::string>{"onto_1_1 (4).json"});
}

// "false" exits with a failure, so nothing may be stored and no success label or Import Files
// button may appear.
TEST_F(ResourceManager, FailingTurtleConverterShowsNoSuccessAndStoresNothing) {
    Settings s;
    s.converter_command = "false";
    use_settings(s);
    QPointer<QWidget> manager = Add(nullptr);
    chosen = (workdir / "onto.ttl").string();
    write_file_atomically(chosen, "@prefix o: <http://x.org/o#> .\n");
    click(manager, "upload_files");
    EXPECT_TRUE(list_folder("Knowledge_Bases").empty());
    EXPECT_TRUE(labels(manager).filter("Upload Successful").isEmpty());
    EXPECT_EQ(find_button(manager, "Import Files"), nullptr);
}

TEST_F(TurtleUpload, BrokenTurtleNamesTheFileAndTheConvertersReasonInTheWindow) {
    // The name holds & and markup, and the failure label must still show the path and the
    // converter's reason.
    chosen = upload_source("onto.ttl", "R&D <b>broken</b>.ttl");
    write_file_atomically(chosen, "@prefix o: <http://x.org/o#> .\no:a o:b .\n");
    QPointer<QWidget> manager = Add(nullptr);
    click(manager, "upload_files");
    const auto failed = labels(manager).filter("Upload Failed");
    ASSERT_EQ(failed.size(), 1);
    // Long words are cut at the wrap width and blanks dropped at the breaks.
    const auto squeezed = [](QString s) {
        return s.remove(' ').remove('\n');
    };
    const auto line = squeezed(failed.front());
    EXPECT_TRUE(line.contains(squeezed(QString::fromStdString(chosen)))) << line.toStdString();
    EXPECT_TRUE(line.contains(squeezed("not valid Turtle at line 2"))) << line.toStdString();
    EXPECT_TRUE(labels(manager).filter("Upload Successful").isEmpty());
    EXPECT_EQ(find_button(manager, "Import Files"), nullptr);
    EXPECT_TRUE(list_folder("Knowledge_Bases").empty());
}

} // namespace
} // namespace varnelo
