/*
 * GUI tests for the main window's "Upload Text" button. UploadTextTest swaps the open-file dialog
 * for a lambda. The lambda records the title and filters it was asked with, and the text box
 * contents at that moment, then answers with a chosen path. The tests then check the text box
 * after the click. Each test opens its own window in its own working folder.
 */
#include "Temp_Folder.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Gui_Test.hpp"
#include "platform/Files.hpp"
#include "shell/GUI_functions.hpp"

#include <QMainWindow>
#include <QPushButton>
#include <QTextEdit>
#include <gmock/gmock.h>

namespace varnelo {
namespace {

using testing::click;
using ::testing::HasSubstr;
using testing::widget;

const std::filesystem::path fixtures = std::filesystem::path(VARNELO_FIXTURES) / "documents";

class UploadTextTest : public ::testing::Test {
protected:
    // Opens the main window and presses "Upload Text", the dialog answering `chosen`.
    QTextEdit* upload(const std::string& chosen) {
        // The dialog is replaced before the click, so the click never shows a real dialog. What
        // the window passed in is kept for the tests to inspect.
        set_open_file_dialog([this, chosen](QWidget*, const std::string& title,
                                            const std::vector<FileFilter>& filters) {
            asked_title = title;
            asked_filters = filters;
            // The box is emptied before the dialog shows.
            text_while_asking = widget<QTextEdit>(main->window, "text_box")->toPlainText();
            return chosen;
        });
        click(widget<QPushButton>(main->window, "upload_text"));
        return widget<QTextEdit>(main->window, "text_box");
    }

    testing::TempFolder workdir{true};
    MainWindow* main = Annotator_window();
    std::string asked_title;
    std::vector<FileFilter> asked_filters;
    // The starting value differs from any text the box could hold, so a test can tell that the
    // dialog was never asked.
    QString text_while_asking = "not asked";
};

TEST_F(UploadTextTest, FillsTheTextBoxFromTheChosenDocument) {
    ::testing::internal::CaptureStdout();
    auto* box = upload(fixtures / "sample.docx");
    // Importing prints the chosen file's extension on standard output.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), ".docx\n");

    EXPECT_EQ(asked_title, "Select a File");
    // Each pattern ends in "*", so "*.doc*" also matches .docx files.
    const std::vector<std::pair<std::string, std::string>> expected_filters = {
        {"Document File", "*.doc*"},
        {"Rich Text File", "*.rtf*"},
        {"Text File", "*.txt*"},
        {"PDF File", "*.pdf*"}};
    ASSERT_EQ(asked_filters.size(), expected_filters.size());
    for (std::size_t i = 0; i < asked_filters.size(); ++i) {
        EXPECT_EQ(asked_filters[i].name, expected_filters[i].first);
        EXPECT_EQ(asked_filters[i].pattern, expected_filters[i].second);
    }
    // Earlier text is cleared before the dialog shows, not after a file is chosen.
    EXPECT_EQ(text_while_asking, "");
    EXPECT_TRUE(box->toPlainText().startsWith("Cells divide by mitosis.\nCafé naïve"));
    EXPECT_TRUE(box->toPlainText().endsWith("Protein synthesis\n\nSecond page."));

    // The text is the user's now: giving the box the focus and taking it away keeps it.
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    box->clearFocus();
    EXPECT_TRUE(box->toPlainText().startsWith("Cells divide by mitosis."));
}

TEST_F(UploadTextTest, ReplacesEarlierText) {
    auto* box = widget<QTextEdit>(main->window, "text_box");
    box->setPlainText("Earlier text.");
    testing::TempFolder folder;
    write_file_atomically(folder / "notes.txt", "Mitochondria make ATP.");
    upload(folder / "notes.txt");
    EXPECT_EQ(box->toPlainText(), "Mitochondria make ATP.");
}

TEST_F(UploadTextTest, CancelOrAnUnknownExtensionLeavesTheBoxEmpty) {
    testing::TempFolder folder;
    write_file_atomically(folder / "report.TXT", "Capital extension.");
    // An empty answer, as from Cancel, and an extension in the wrong case both leave the box
    // empty. The earlier text is not restored.
    for (const std::string& chosen : {std::string(), (folder / "report.TXT").string()}) {
        auto* box = widget<QTextEdit>(main->window, "text_box");
        box->setPlainText("Earlier text.");
        upload(chosen);
        EXPECT_EQ(box->toPlainText(), "") << chosen;
    }
}

TEST_F(UploadTextTest, ADamagedDocumentGoesToStderrAndLeavesTheWindowUsable) {
    testing::TempFolder folder;
    write_file_atomically(folder / "broken.docx", "PK\x03\x04 not a whole archive");
    write_file_atomically(folder / "fine.txt", "Fine.");
    ::testing::internal::CaptureStderr();
    auto* box = upload(folder / "broken.docx");
    const auto err = ::testing::internal::GetCapturedStderr();
    // The failure goes to standard error and names the file. The box stays empty.
    EXPECT_THAT(err, HasSubstr((folder / "broken.docx").string()));
    EXPECT_EQ(box->toPlainText(), "");

    // A later upload still works after the failure.
    upload(folder / "fine.txt");
    EXPECT_EQ(box->toPlainText(), "Fine.");
}

} // namespace
} // namespace varnelo
