#pragma once

#include <QString>

class QWidget;

namespace varnelo {

// A "498x75" window holding one label: the "Warning!" windows and the SPARQL messages titled
// "Varnelo". With an owner it is a child window that closes with the owner; without one it is
// an independent top-level window. The label's object name is "message".
QWidget* message_window(QWidget* owner, const QString& title, const QString& text, int point_size);

// The "info" notice: a small always-on-top window holding the message, which closes itself
// `milliseconds` after it is shown.
QWidget* info_popup(const QString& text, int point_size, int milliseconds);

} // namespace varnelo
