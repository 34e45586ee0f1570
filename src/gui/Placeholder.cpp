/*
 * Gives a plain text box a placeholder by filling it with the text and installing a filter that
 * clears the box on focus changes while it still holds exactly that text.
 */
#include "gui/Placeholder.hpp"

#include <QEvent>
#include <QTextEdit>

namespace varnelo {

namespace {

class PlaceholderFilter : public QObject {
public:
    PlaceholderFilter(QTextEdit* box, QString placeholder)
        : QObject(box), box_(box), placeholder_(std::move(placeholder)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
            box_->toPlainText() == placeholder_) {
            box_->clear();
        }
        // Returning the base result, which is false, lets the focus event still reach the box.
        return QObject::eventFilter(watched, event);
    }

private:
    QTextEdit* box_;
    QString placeholder_;
};

} // namespace

void set_placeholder(QTextEdit* box, const QString& placeholder) {
    box->setPlainText(placeholder);
    box->installEventFilter(new PlaceholderFilter(box, placeholder));
}

} // namespace varnelo
