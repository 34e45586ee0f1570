#include "gui/Browser.hpp"
#include "gui/File_Dialog.hpp"
#include "gui/Settings_Store.hpp"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One clean-up for every GUI test: the windows a test opened are gone before the next one
// starts, and whatever a test replaced (file dialog, browser, settings) is the real one again.
class WindowCleanUp : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QApplication::restoreOverrideCursor();
        QList<QPointer<QWidget>> windows;
        for (auto* w : QApplication::topLevelWidgets()) {
            if (w->parent() == nullptr) {
                windows << w;
            }
        }
        qDeleteAll(windows);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        varnelo::set_open_file_dialog({});
        varnelo::set_browser({});
        varnelo::use_settings(varnelo::Settings{});
    }
};

} // namespace

// GUI tests need one application object for the whole run; windows are built per test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Headless always, also when ctest lists the tests at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowCleanUp);
    return RUN_ALL_TESTS();
}
