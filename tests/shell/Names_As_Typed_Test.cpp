#include "Temp_Folder.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Gui_Test.hpp"
#include "platform/Files.hpp"
#include "query/SPARQL_Window.hpp"
#include "resources/Base_Addition_Window.hpp"
#include "shell/GUI_functions.hpp"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

using testing::click;
using testing::settle;
using testing::widget;

// A name with a shortcut marker, markup and quotes: each is lost or changed when Qt reads it as
// a mnemonic or guesses rich text.
const std::string hostile = R"(R&D <i>"x")";

// What a button, check box or menu entry shows for its text: Qt's own reading of "&", as its
// QAction applies it to make the text shown beside an icon.
std::string as_shown(const QString& text) {
    return QAction(text).iconText().toStdString();
}

class NamesAsTyped : public ::testing::Test {
protected:
    testing::TempFolder workdir{true};
};

TEST_F(NamesAsTyped, MainWindowListsResourcesAndMenuEntriesAsTyped) {
    std::filesystem::create_directories("Dictionaries");
    write_file_atomically("Dictionaries/" + hostile + " (5).json", R"({"PREFIX": {}})");
    MainWindow* main = Annotator_window();
    auto* box = widget<QCheckBox>(main->window, "resource_0");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(as_shown(box->text()), hostile + " (5)");

    QAction* entry = main->menu_entries.at("Visualize & Explore triples from CSV");
    EXPECT_EQ(as_shown(entry->text()), "Visualize & Explore triples from CSV");
}

TEST_F(NamesAsTyped, QueryWindowListsKnowledgeBasesAsTyped) {
    std::filesystem::create_directories("Knowledge_Bases");
    write_file_atomically("Knowledge_Bases/" + hostile + ".owl", "<rdf:RDF/>");
    QWidget* root = Query_Engine();
    auto* box = widget<QCheckBox>(root, "kb_0");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(as_shown(box->text()), hostile + ".owl");
}

TEST_F(NamesAsTyped, ResourceManagerNamesTheUploadAsTyped) {
    const auto chosen = (workdir / (hostile + " & z.owl")).string();
    write_file_atomically(chosen, read_file(VARNELO_FIXTURES "/convert/pizza.owl"));
    set_open_file_dialog(
        [&](QWidget*, const std::string&, const std::vector<FileFilter>&) { return chosen; });
    QPointer<QWidget> manager = Add(nullptr);
    click(widget<QPushButton>(manager, "upload_files"));
    settle();
    QLabel* shown = nullptr;
    for (auto* l : manager->findChildren<QLabel*>()) {
        if (l->isVisible() && l->text().startsWith("Upload Successful")) {
            shown = l;
        }
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown->text().toStdString(), "Upload Successful " + hostile + " & z");
}

} // namespace
} // namespace varnelo
