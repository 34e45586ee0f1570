/*
 * Sends one HTTP request through a fresh curl easy handle and collects the answer in memory. The
 * size cap is enforced by the write callback. new_handle sets up curl's global state once per
 * process before any handle exists. The Answer record is shared between http_request and collect
 * through CURLOPT_WRITEDATA. Its too_large flag tells an oversized answer apart from other
 * failures once the transfer ends. url_escaped is independent of the rest and percent-encodes
 * query text.
 */
#include "platform/Http.hpp"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace varnelo {

namespace {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct HeadersDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Answer {
    std::string body;
    std::size_t limit = 0;
    bool too_large = false;
};

// The check is written as limit minus what is stored, which cannot wrap because the body never
// grows past the limit. With a limit of 10, 8 bytes stored and a 3-byte chunk, 3 > 2 stops the
// transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto& answer = *static_cast<Answer*>(user);
    if (size * count > answer.limit - answer.body.size()) {
        // Returning less than was given stops the transfer.
        answer.too_large = true;
        return 0;
    }
    answer.body.append(data, size * count);
    return size * count;
}

CURL* new_handle() {
    static std::once_flag once;
    // call_once runs the global set-up exactly once, even when several threads start requests at
    // the same moment.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return curl_easy_init();
}

} // namespace

HttpResponse http_request(const HttpRequest& request) {
    if (request.timeout_seconds <= 0) {
        throw std::invalid_argument("an HTTP request needs a time limit of at least one second");
    }
    const std::unique_ptr<CURL, CurlDeleter> curl(new_handle());
    if (!curl) {
        throw HttpError(HttpError::Kind::unreachable, "cannot start an HTTP request");
    }
    curl_slist* list = nullptr;
    for (const auto& header : request.headers) {
        list = curl_slist_append(list, header.c_str());
    }
    const std::unique_ptr<curl_slist, HeadersDeleter> headers(list);
    CURL* c = curl.get();
    Answer answer;
    answer.limit = request.max_body_bytes;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    if (request.post_form) {
        // curl keeps this pointer and reads it during the transfer, so the form must stay alive
        // until curl_easy_perform returns. Giving the size as well sends a body that contains zero
        // bytes whole.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.post_form->c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.post_form->size()));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(request.timeout_seconds));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, request.max_redirects);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (request.accept_compressed) {
        // Empty: every encoding this curl can decode.
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    }
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Varnelo");

    const CURLcode code = curl_easy_perform(c);
    // A transfer stopped by collect also ends with a curl error code, so too_large must be tested
    // before the generic failure to be reported as such.
    if (code == CURLE_OPERATION_TIMEDOUT) {
        throw HttpError(HttpError::Kind::timed_out, "no answer within the time limit");
    }
    if (answer.too_large) {
        throw HttpError(HttpError::Kind::too_large, "the answer is larger than allowed");
    }
    if (code != CURLE_OK) {
        throw HttpError(HttpError::Kind::unreachable,
                        error[0] != '\0' ? error : curl_easy_strerror(code));
    }
    HttpResponse response;
    // Any HTTP status, 404 or 500 included, comes back as a response; only transport failures
    // throw.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(answer.body);
    return response;
}

// Each byte outside the unreserved set becomes %XX in upper-case hex: a space gives %20, and the
// two bytes of é give %C3%A9.
std::string url_escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out += {'%', hex[b >> 4], hex[b & 0x0F]};
        }
    }
    return out;
}

} // namespace varnelo
