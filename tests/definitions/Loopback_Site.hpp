#pragma once

#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnelo::testing {

// A web site on the loopback interface standing in for a definition service: it answers every
// GET with the page registered for the request's path (a 404 page otherwise) and keeps each
// request for the test to inspect. A silent site never answers until it is
// destroyed, as a hung server would.
class LoopbackSite {
public:
    explicit LoopbackSite(std::map<std::string, std::string> pages, bool silent = false)
        : pages_(std::move(pages)), silent_(silent) {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            requests_.push_back(request);
            if (silent_) {
                released_.wait(lock, [this] { return stopping_; });
                return;
            }
            const auto page = pages_.find(request.path);
            if (page == pages_.end()) {
                response.status = 404;
                response.set_content("<html><body><p>Not found</p></body></html>", "text/html");
                return;
            }
            response.set_content(page->second, "text/html; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is lost on a server that has not started listening yet.
        for (int waited = 0; !server_.is_running() && waited < 5000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackSite() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    LoopbackSite(const LoopbackSite&) = delete;
    LoopbackSite& operator=(const LoopbackSite&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // What arrived, path and query decoded.
    std::vector<httplib::Request> requests() {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::map<std::string, std::string> pages_;
    bool silent_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::vector<httplib::Request> requests_;
};

} // namespace varnelo::testing
