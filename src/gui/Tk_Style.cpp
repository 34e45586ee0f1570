/*
 * Turns fonts, colours and sizes given in characters and lines into Qt fonts, palettes and pixel
 * sizes for the windows; pixel sizes come from the metrics of the font passed in.
 */
#include "gui/Tk_Style.hpp"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QTextEdit>

namespace varnelo {

QFont tk_font(int point_size, bool bold, bool italic) {
    QFont font("Times New Roman");
    font.setPointSize(point_size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void set_background(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    // Window paints plain widgets and Base paints text entries, and auto-fill is needed for a
    // label or plain widget to paint its Window colour at all.
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel* panel_label(QWidget* parent, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    set_background(label, panel_grey);
    label->adjustSize();
    return label;
}

QSize size_in_characters(const QFont& font, int characters, int lines) {
    const QFontMetrics metrics(font);
    // The width of "0" is the toolkit's average character.
    return {metrics.horizontalAdvance(QLatin1Char('0')) * characters,
            metrics.lineSpacing() * lines};
}

void set_button_size(QAbstractButton* button, int characters, int lines) {
    constexpr int padding = 8;
    // Example: a "0" 7 pixels wide and a line spacing of 19 give 70 by 19 for 10 characters, so
    // the button becomes 86 by 27.
    const QSize text = size_in_characters(button->font(), characters, lines);
    button->setFixedSize(text.width() + 2 * padding, text.height() + padding);
}

std::string text_box_content(const QTextEdit* box) {
    return box->toPlainText().toStdString() + "\n";
}

} // namespace varnelo
