#pragma once

#include <QString>

class QTextEdit;

namespace varnelo {

// Shows `placeholder` in the box and empties the box whenever it gains or loses the focus while
// holding exactly that text: the placeholder goes at the first focus and never comes back.
void set_placeholder(QTextEdit* box, const QString& placeholder);

} // namespace varnelo
