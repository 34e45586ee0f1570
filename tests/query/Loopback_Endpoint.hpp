#pragma once

#include <chrono>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>

namespace varnelo::testing {

// A SPARQL endpoint on the loopback interface that answers every request with `answer` and
// keeps the last request for the test to inspect.
class LoopbackEndpoint {
public:
    using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit LoopbackEndpoint(Answer answer) : answer_(std::move(answer)) {
        const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            {
                const std::lock_guard lock(mutex_);
                last_ = request;
            }
            answer_(request, response);
        };
        server_.Get("/sparql", handle);
        server_.Post("/sparql", handle);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is lost on a server that has not started listening yet.
        for (int waited = 0; !server_.is_running() && waited < 5000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackEndpoint() {
        server_.stop();
        thread_.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/sparql"; }
    httplib::Request last() {
        const std::lock_guard lock(mutex_);
        return last_;
    }

private:
    Answer answer_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    httplib::Request last_;
};

} // namespace varnelo::testing
