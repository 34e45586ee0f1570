#pragma once

class QTextEdit;

namespace varnelo {

// "Upload Text": empties the text box, asks for a document and puts its text in. A cancelled
// dialog or an unknown extension leaves the box empty; a failure throws and leaves it empty.
void upload_document(QTextEdit* textbox);

} // namespace varnelo
