/*
 * Builds the program's small notice windows: each is a top-level widget holding one centred
 * plain-text label laid out by add_message. Qt deletes the window when it closes, so a returned
 * pointer is only good until then.
 */
#include "gui/Notices.hpp"

#include "gui/Tk_Style.hpp"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace varnelo {

namespace {

QLabel* add_message(QWidget* window, const QString& text, int point_size) {
    auto* layout = new QVBoxLayout(window);
    auto* label = new QLabel(text, window);
    label->setObjectName("message");
    label->setTextFormat(Qt::PlainText);
    label->setFont(tk_font(point_size));
    label->setAlignment(Qt::AlignCenter);
    // The window keeps its given size; a longer message is cut as the toolkit's label would.
    label->setMinimumWidth(1);
    layout->addWidget(label);
    return label;
}

} // namespace

QWidget* message_window(QWidget* owner, const QString& title, const QString& text, int point_size) {
    auto* window = new QWidget(owner, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    add_message(window, text, point_size);
    window->resize(498, 75);
    window->show();
    return window;
}

QWidget* info_popup(const QString& text, int point_size, int milliseconds) {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("info");
    add_message(window, text, point_size);
    window->show();
    // The window is the timer's context object, so if the user closes it first and it is deleted,
    // the queued close is dropped.
    QTimer::singleShot(milliseconds, window, &QWidget::close);
    return window;
}

} // namespace varnelo
