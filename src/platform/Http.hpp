#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// One HTTP request as every web client of the program makes it: http and https only (a redirect
// must not lead to a local file or another protocol), a time limit, a bounded number of
// redirects and, where the caller asks for one, a cap on the answer's size.
struct HttpRequest {
    std::string url;
    std::vector<std::string> headers{};     // "Name: value"; a User-Agent here replaces ours
    std::optional<std::string> post_form{}; // sent as the body of a POST; GET when absent
    int timeout_seconds = 15;               // at least 1: curl reads 0 as no limit at all
    long max_redirects = 10;
    std::size_t max_body_bytes = std::numeric_limits<std::size_t>::max();
    bool accept_compressed = false;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

class HttpError : public std::runtime_error {
public:
    enum class Kind { timed_out, too_large, unreachable };
    HttpError(Kind kind, const std::string& why) : std::runtime_error(why), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Performs the request. An HttpError tells a time-out and an oversized answer apart from any
// other failure, whose message is curl's; the caller words them for its own user.
HttpResponse http_request(const HttpRequest& request);

// `text` with every byte outside [A-Za-z0-9-._~] percent-encoded, for a query string.
std::string url_escaped(std::string_view text);

} // namespace varnelo
