#pragma once

#include <QApplication>

namespace varnelo {

// Handlers run on the one GUI thread and the windows do not respond meanwhile; the wait cursor
// says so for as long as this object lives.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace varnelo
