/*
 * Runs one handler and turns any exception into a line "name: message" on standard error,
 * returning false instead of letting it escape.
 */
#include "platform/Handler.hpp"

#include <exception>
#include <iostream>

namespace varnelo {

bool run_handler(std::string_view name, const std::function<void()>& handler) noexcept {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << std::endl;
    } catch (...) {
        std::cerr << name << ": unknown failure" << std::endl;
    }
    return false;
}

} // namespace varnelo
