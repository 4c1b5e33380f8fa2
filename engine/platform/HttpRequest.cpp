/*
 * Holds the parts of a request's life that need no libcurl: creating it with its URL check, and
 * marking it done on the main thread with or without its callback. The client fills in the result
 * in between.
 */
#include <utility>

#include "engine/platform/HttpClient.h"
#include "engine/platform/OpenLink.h"

namespace engine {

// Defined only here, so other code cannot build a Key, while make_shared can still use the public
// constructor.
struct HttpRequest::Key {
    explicit Key() = default;
};

HttpRequest::HttpRequest(const Key&, std::string url, HttpOptions options)
    : url_(std::move(url)), options_(options) {}

std::shared_ptr<HttpRequest> HttpClient::NewRequest(const std::string& url, const HttpOptions& options,
                                                    Callback onDone) {
    auto r = std::make_shared<HttpRequest>(HttpRequest::Key{}, url, options);
    r->onDone_ = std::move(onDone);
    std::string why;
    if (!IsSafeLink(url, &why)) r->error_ = "refused URL: " + why;
    return r;
}

void HttpClient::Deliver(std::vector<std::shared_ptr<HttpRequest>>& ready, std::size_t& outstanding) {
    for (auto& r : ready) {
        // Counted down and marked done before the callback, which therefore sees done() true and
        // itself no longer pending.
        --outstanding;
        r->done_.store(true, std::memory_order_release);
        // Moved out so whatever the callback captured is released after the call, even if the
        // caller keeps the request.
        auto callback = std::move(r->onDone_);
        r->onDone_ = nullptr;
        if (callback) callback(*r);
    }
}

void HttpClient::Drop(std::vector<std::shared_ptr<HttpRequest>>& rest) {
    for (auto& r : rest) {
        r->onDone_ = nullptr;
        r->done_.store(true, std::memory_order_release);
    }
}

} // namespace engine
