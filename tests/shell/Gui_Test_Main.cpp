#include <QApplication>
#include <gtest/gtest.h>

// GUI tests need one application object for the whole run; windows are built per test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Headless always, also when ctest lists the tests at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
