/*
 * Opens URIs through QDesktopServices unless set_browser stored a replacement, which then receives
 * each call instead.
 */
#include "gui/Browser.hpp"

#include <QDesktopServices>
#include <QUrl>

namespace varnelo {

namespace {

// Empty until set_browser, so Qt is used.
Browser& replacement() {
    static Browser browser;
    return browser;
}

} // namespace

void open_in_browser(const std::string& uri) {
    if (replacement()) {
        replacement()(uri);
        return;
    }
    QDesktopServices::openUrl(QUrl(QString::fromStdString(uri)));
}

void set_browser(Browser browser) {
    replacement() = std::move(browser);
}

} // namespace varnelo
