#pragma once

#include <functional>
#include <string>

namespace varnelo {

// Opens a URI in a new tab of the user's default web browser.
// Tests replace the browser with set_browser so that no real browser starts.
void open_in_browser(const std::string& uri);

using Browser = std::function<void(const std::string& uri)>;
// Replaces the browser; an empty function restores the real one.
void set_browser(Browser browser);

} // namespace varnelo
