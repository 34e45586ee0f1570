/*
 * Turns runs appended to a QTextEdit into clickable links. Each link's action is stored under its
 * own anchor tag. An event filter on the viewport watches the pointer, switches the cursor as it
 * enters or leaves a link, and on a left click runs the action of the anchor under it through
 * run_handler. TextBatch wraps insertions in one edit block.
 */
#include "gui/HyperlinkManager.hpp"

#include "platform/Handler.hpp"

#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>

namespace varnelo {

namespace {

constexpr const char* shared_tag = "hyper";
const QString link_tag_prefix = "hyper-";

QTextCursor end_of(QTextEdit* text) {
    QTextCursor cursor(text->document());
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

} // namespace

HyperlinkManager::HyperlinkManager(QTextEdit* text) : QObject(text), text(text) {
    // Only one manager filters a viewport: older direct children stop filtering now and are
    // deleted once control returns to the event loop, so none is destroyed while handling an
    // event.
    for (auto* older : text->findChildren<HyperlinkManager*>(Qt::FindDirectChildrenOnly)) {
        if (older != this) {
            text->viewport()->removeEventFilter(older);
            older->deleteLater();
        }
    }
    // Without mouse tracking the viewport gets MouseMove only while a button is held, and the
    // hover cursor would not follow.
    text->viewport()->setMouseTracking(true);
    text->viewport()->installEventFilter(this);
    reset();
}

void HyperlinkManager::reset() {
    links.clear();
}

std::pair<QString, QString> HyperlinkManager::add(std::function<void()> action) {
    // Tags number links by the map's size, so after reset numbering restarts and the first link is
    // again hyper-0.
    const QString tag = link_tag_prefix + QString::number(links.size());
    links[tag] = std::move(action);
    return {shared_tag, tag};
}

void HyperlinkManager::insert_link(const QString& run, std::function<void()> action) {
    const auto [shared, own] = add(std::move(action));
    QTextCharFormat format;
    format.setForeground(QColor("blue"));
    format.setFontUnderline(false);
    format.setAnchor(true);
    // anchorAt returns the href, which is the link's own tag, and that is the key _click looks up.
    format.setAnchorNames({shared, own});
    format.setAnchorHref(own);
    end_of(text).insertText(run, format);
}

bool HyperlinkManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched != text->viewport()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto tag = text->anchorAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const bool over = tag.startsWith(link_tag_prefix);
        if (over != over_link) {
            over ? _enter() : _leave();
        }
        break;
    }
    case QEvent::Leave:
        if (over_link) {
            _leave();
        }
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            _click(text->anchorAt(mouse->position().toPoint()));
        }
        break;
    }
    default:
        break;
    }
    // No event is consumed, so the text area still handles every event itself.
    return QObject::eventFilter(watched, event);
}

void HyperlinkManager::_enter() {
    over_link = true;
    text->viewport()->setCursor(Qt::PointingHandCursor);
}

void HyperlinkManager::_leave() {
    over_link = false;
    text->viewport()->setCursor(text->isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void HyperlinkManager::_click(const QString& tag) {
    const auto link = links.find(tag);
    if (tag.startsWith(link_tag_prefix) && link != links.end()) {
        run_handler("link", link->second);
    }
}

void insert_plain(QTextEdit* text, const QString& run) {
    end_of(text).insertText(run, QTextCharFormat());
}

TextBatch::TextBatch(QTextEdit* text) : cursor(text->document()) {
    cursor.beginEditBlock();
}

TextBatch::~TextBatch() {
    cursor.endEditBlock();
}

} // namespace varnelo
