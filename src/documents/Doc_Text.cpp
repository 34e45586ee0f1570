#include "documents/Document_Import.hpp"
#include "platform/Process.hpp"

#include <filesystem>
#include <stdexcept>

namespace varnelo {

// Old binary Word documents are read by antiword: the desktop office suite's automation
// interface that could read them elsewhere does not exist on this platform.
std::string doc_text(const std::string& path, std::chrono::seconds time_limit) {
    if (!std::filesystem::is_regular_file(path)) {
        throw std::runtime_error(path + ": no such file");
    }
    ProcessResult result;
    try {
        // "-w 0" keeps each paragraph on one line instead of wrapping it at 76 characters. The
        // absolute path keeps a file named like "-s.doc" from being read as an option.
        result = run_process(
            {"antiword", "-w", "0", "-m", "UTF-8.txt", std::filesystem::absolute(path).string()},
            {}, time_limit);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what() +
                                 " (old Word documents are read by the antiword program)");
    }
    if (!result.status.succeeded()) {
        auto reason = result.err.substr(0, result.err.find('\n'));
        throw std::runtime_error(path + ": antiword cannot read it" +
                                 (reason.empty() ? std::string() : ": " + reason));
    }
    return std::move(result.out);
}

} // namespace varnelo
