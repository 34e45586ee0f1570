/*
 * Starts the program: installs the loaded settings before any window reads them, reports missing
 * language data without stopping, makes the working folders in the current directory, then shows
 * the welcome window and runs the event loop.
 */
#include "gui/Settings_Store.hpp"
#include "shell/Start_Up.hpp"

#include <QApplication>
#include <QStyleFactory>
#include <iostream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    varnelo::use_settings(varnelo::load_settings());
    varnelo::check_language_data(std::cerr);
    varnelo::ensure_working_folders();
    varnelo::welcome_window();
    return QApplication::exec();
}
