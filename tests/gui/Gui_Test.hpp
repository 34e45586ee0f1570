#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace varnelo::testing {

// What GUI tests share: finding what the user sees and pressing it as the user would.
// Windows are cleaned up after every test by the shared main (Gui_Test_Main.cpp).

// The child of `root` with this object name; fails the test when there is none.
template <typename T> T* widget(const QWidget* root, const QString& name) {
    T* found = root->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no widget named " << name.toStdString();
    return found;
}

// A left click in the middle of the button, then the events it queued.
inline void click(QWidget* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QApplication::processEvents();
}

// Windows closed or deleted later are really gone before the test looks.
inline void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The visible top-level windows with this title, newest last.
inline QList<QWidget*> windows_titled(const QString& title) {
    QList<QWidget*> found;
    for (auto* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title) {
            found << w;
        }
    }
    return found;
}

// The texts of every label inside `root`, in creation order.
inline QStringList label_texts(const QWidget* root) {
    QStringList texts;
    for (auto* l : root->findChildren<QLabel*>()) {
        texts << l->text();
    }
    return texts;
}

} // namespace varnelo::testing
