#pragma once

#include <QObject>
#include <QString>
#include <QTextCursor>
#include <functional>
#include <map>
#include <utility>

class QTextEdit;

namespace varnelo {

// Makes runs of a text area clickable links. Every link carries the tag "hyper" and its own tag
// "hyper-<n>"; a click runs the action of the link under the pointer, and only that one. The
// manager belongs to its text area; a newer manager of the same area replaces it.
class HyperlinkManager : public QObject {
    Q_OBJECT

public:
    explicit HyperlinkManager(QTextEdit* text);

    void reset();
    // The tags ("hyper", "hyper-<n>") of a new link running `action`.
    std::pair<QString, QString> add(std::function<void()> action);
    // Appends `run` at the end of the text area as a new link.
    void insert_link(const QString& run, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _enter();
    void _leave();
    void _click(const QString& tag);

    QTextEdit* text;
    std::map<QString, std::function<void()>> links;
    bool over_link = false;
};

// Appends plain text at the end of a text area, carrying no link.
void insert_plain(QTextEdit* text, const QString& run);

// What is inserted into a text area while one lives is laid out once, when it goes; a line of
// thousands of links laid out again after each of them takes minutes.
class TextBatch {
public:
    explicit TextBatch(QTextEdit* text);
    ~TextBatch();
    TextBatch(const TextBatch&) = delete;
    TextBatch& operator=(const TextBatch&) = delete;

private:
    QTextCursor cursor;
};

} // namespace varnelo
