#include "documents/Document_Import_Window.hpp"

#include "documents/Document_Import.hpp"
#include "gui/Busy_Cursor.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Tk_Style.hpp"

#include <QTextEdit>
#include <iostream>

namespace varnelo {

void upload_document(QTextEdit* textbox) {
    // Emptied first: even a cancelled dialog leaves no placeholder or earlier text behind.
    textbox->clear();
    const auto path = ask_open_file(textbox->window(), "Select a File",
                                    {{"Document File", "*.doc*"},
                                     {"Rich Text File", "*.rtf*"},
                                     {"Text File", "*.txt*"},
                                     {"PDF File", "*.pdf*"}});
    std::cout << document_extension(path) << std::endl;
    std::string text;
    {
        const BusyCursor busy;
        text = import_document(path);
    }
    textbox->insertPlainText(qstr(text));
    // The reader starts at the top of the document, not where the insertion left the cursor.
    textbox->moveCursor(QTextCursor::Start);
}

} // namespace varnelo
