#include "engine/platform/HttpClient.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <utility>
#include <vector>

namespace engine {

// One fetch in flight. The browser's callbacks come between frames on the
// page's one thread. A fetch cannot be aborted from here (closing it early
// leaves a late callback writing freed memory), so a request given up on is
// detached instead: its fetch runs out unseen and frees itself.
struct HttpTransfer;
// Owned by its fetch, freed by the fetch's last callback.
struct FetchOwner {
    std::shared_ptr<HttpTransfer> slot;
};

struct HttpTransfer {
    std::shared_ptr<HttpRequest> request;
    std::vector<std::shared_ptr<HttpRequest>>* finished = nullptr; // null once done or detached

    void finish(std::string error) {
        if (finished == nullptr) return;
        request->error_ = std::move(error);
        finished->push_back(request);
        finished = nullptr;
    }

    static HttpTransfer* Of(emscripten_fetch_t* f) {
        return static_cast<FetchOwner*>(f->userData)->slot.get();
    }
    static void Free(emscripten_fetch_t* f) {
        delete static_cast<FetchOwner*>(f->userData);
        emscripten_fetch_close(f);
    }

    static void Succeeded(emscripten_fetch_t* f) {
        HttpTransfer* t = Of(f);
        if (t->finished != nullptr) {
            HttpRequest& r = *t->request;
            r.status_ = f->status;
            if (f->status < 200 || f->status >= 300) {
                t->finish("HTTP " + std::to_string(f->status));
            } else if (static_cast<std::size_t>(f->numBytes) > r.options_.maxBytes) {
                t->finish("response larger than " + std::to_string(r.options_.maxBytes) + " bytes");
            } else {
                r.body_.assign(f->data, static_cast<std::size_t>(f->numBytes));
                t->finish({});
            }
        }
        Free(f);
    }

    static void Failed(emscripten_fetch_t* f) {
        HttpTransfer* t = Of(f);
        if (t->finished != nullptr) {
            t->request->status_ = f->status;
            if (f->status >= 300)
                t->finish("HTTP " + std::to_string(f->status));
            else if (f->readyState < 2 && f->status == 0)
                t->finish("could not connect: " + t->request->url_);
            else
                t->finish(f->statusText[0] != '\0' ? f->statusText : "the request failed");
        }
        Free(f);
    }

    static void Progress(emscripten_fetch_t* f) {
        HttpTransfer* t = Of(f);
        if (t->finished == nullptr) return;
        const std::size_t cap = t->request->options_.maxBytes;
        if (static_cast<std::size_t>(f->totalBytes) > cap || static_cast<std::size_t>(f->dataOffset) > cap)
            t->finish("response larger than " + std::to_string(cap) + " bytes");
    }
};

struct HttpClient::Impl {
    bool running = false;
    std::vector<std::shared_ptr<HttpRequest>> finished;
    std::vector<std::shared_ptr<HttpTransfer>> active;
    std::size_t outstanding = 0;
};

// The browser sends its own user agent.
HttpClient::HttpClient(std::string) : impl_(std::make_unique<Impl>()) {
    // Under node (the headless runs) there is no fetch to be had.
    impl_->running = EM_ASM_INT({ return typeof XMLHttpRequest != 'undefined' ? 1 : 0; }) != 0;
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, const HttpOptions& options,
                                             Callback onDone) {
    auto r = NewRequest(url, options, std::move(onDone));
    ++impl_->outstanding;
    if (r->error_.empty() && !impl_->running) r->error_ = "HTTP client is not running";
    if (!r->error_.empty()) {
        impl_->finished.push_back(r);
    } else {
        auto slot = std::make_shared<HttpTransfer>();
        slot->request = r;
        slot->finished = &impl_->finished;
        impl_->active.push_back(slot);
        auto* t = new FetchOwner{slot};
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        // The browser has no separate connect limit: the total one covers both.
        attr.timeoutMSecs = static_cast<unsigned long>(options.totalTimeoutMs);
        attr.onsuccess = &HttpTransfer::Succeeded;
        attr.onerror = &HttpTransfer::Failed;
        attr.onprogress = &HttpTransfer::Progress;
        attr.userData = t;
        emscripten_fetch(&attr, url.c_str());
    }
    return r;
}

std::size_t HttpClient::pump() {
    for (auto& slot : impl_->active)
        if (slot->request->cancelRequested()) slot->finish("cancelled");
    std::erase_if(impl_->active, [](const auto& slot) { return slot->finished == nullptr; });
    std::vector<std::shared_ptr<HttpRequest>> ready;
    ready.swap(impl_->finished);
    Deliver(ready, impl_->outstanding);
    return ready.size();
}

// The page cannot block for the network: its answers come only between
// frames. Headless runs under node have no network, so nothing is in flight.
void HttpClient::waitForPending() {}

std::size_t HttpClient::pending() const {
    return impl_->outstanding;
}

void HttpClient::shutdown() {
    for (auto& slot : impl_->active) {
        if (slot->finished == nullptr) continue;
        slot->finished = nullptr;
        slot->request->error_ = "cancelled";
        slot->request->onDone_ = nullptr;
        slot->request->done_.store(true, std::memory_order_release);
    }
    impl_->active.clear();
    Drop(impl_->finished);
    impl_->finished.clear();
    impl_->outstanding = 0;
    impl_->running = false;
}

HttpClient::~HttpClient() {
    shutdown();
}

} // namespace engine
