#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <string>
#include <string_view>

class QAbstractButton;
class QLabel;
class QTextEdit;
class QWidget;

namespace varnelo {

// The one translation of the toolkit vocabulary the windows are described in (fonts, colours,
// sizes in characters and lines) into Qt, shared by every window.

inline const QColor panel_grey("#e6e6e6");

// "Times New Roman" at a point size; fontconfig maps it to Liberation Serif on Linux.
QFont tk_font(int point_size, bool bold = false, bool italic = false);

// Fills the widget's background with `colour`.
void set_background(QWidget* widget, const QColor& colour);

// A label on a "#e6e6e6" panel, shown as plain text (never guessed to be rich text), sized to its
// text so that it can also be placed at a pixel position outside the window's grid.
QLabel* panel_label(QWidget* parent, const QString& text, const QFont& font);

// Size of a text area or button given in average characters and lines of its font.
QSize size_in_characters(const QFont& font, int characters, int lines);

// A button `characters` wide (and `lines` high) in its own font.
void set_button_size(QAbstractButton* button, int characters, int lines = 1);

// What the text box reports as its content: the text with one final line break, as the analysis
// operations expect.
std::string text_box_content(const QTextEdit* box);

// The text of a button, check box or menu entry, shown as typed: Qt takes a single "&" for the
// mark of a keyboard shortcut and hides it, so "R&D terms" would read "RD terms".
inline QString escape_ampersands(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

inline QString qstr(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace varnelo
