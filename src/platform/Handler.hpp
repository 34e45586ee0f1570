#pragma once

#include <functional>
#include <string_view>

namespace varnelo {

// Every button and menu handler runs through this. A failure ends the handler, is written to
// standard error, and the event loop and every window stay usable: nothing may escape into the
// GUI toolkit's event loop. Returns false when the handler failed.
bool run_handler(std::string_view name, const std::function<void()>& handler) noexcept;

} // namespace varnelo
