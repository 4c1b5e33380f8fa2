#include "engine/platform/HttpClient.h"

#include <emscripten.h>

#include <string>
#include <utility>
#include <vector>

// The page's fetch, read as a stream: the cap stops the reading, so a huge
// body costs neither memory nor a held frame. The transfers live on the JS
// side, keyed by id; the game polls them once a frame and takes the answer
// (or the words for what went wrong) into wasm memory.

// clang-format off
EM_JS(void, kestrun_http_start, (int id, const char* urlText, double maxBytes, double timeoutMs), {
    var url = UTF8ToString(urlText);
    var all = Module.kestrunHttp = Module.kestrunHttp || {};
    var ctl = new AbortController();
    var t = all[id] = { state: 0, status: 0, bytes: [], size: 0, ctl: ctl, timer: 0 };
    var end = function (state, text) {
        if (t.state !== 0) return;
        clearTimeout(t.timer);
        if (state === 2) { t.bytes = [new TextEncoder().encode(text)]; t.size = t.bytes[0].length; }
        t.state = state;
        if (state === 2) ctl.abort();
    };
    var tooLarge = 'too large: over ' + maxBytes + ' bytes';
    t.timer = setTimeout(function () { end(2, 'timed out after ' + timeoutMs + ' ms'); }, timeoutMs);
    // The browser says only "failed" for a refused connection, a CORS refusal
    // and a redirect it would not follow; two more asks tell them apart.
    var why = async function () {
        var probe = { cache: 'no-store', credentials: 'omit', signal: ctl.signal };
        try {
            var r = await fetch(url, Object.assign({ redirect: 'manual' }, probe));
            if (r.type === 'opaqueredirect') return 'redirect to a refused link';
        } catch (e) { /* asked on */ }
        var target = new URL(url, location.href);
        if (target.origin !== location.origin) {
            try {
                await fetch(url, Object.assign({ mode: 'no-cors' }, probe));
                return "refused by the server's CORS rules";
            } catch (e) { /* unreachable */ }
        }
        return 'connection refused: ' + target.host;
    };
    (async function () {
        try {
            var r = await fetch(url, { credentials: 'omit', signal: ctl.signal });
            t.status = r.status;
            if (!r.ok) return end(2, 'HTTP ' + r.status);
            if (Number(r.headers.get('Content-Length')) > maxBytes) return end(2, tooLarge);
            if (!r.body) return end(1); // no content
            var reader = r.body.getReader();
            for (;;) {
                var part = await reader.read();
                if (part.done) break;
                t.size += part.value.length;
                if (t.size > maxBytes) return end(2, tooLarge);
                t.bytes.push(part.value);
            }
            end(1);
        } catch (e) {
            if (t.state === 0) end(2, await why());
        }
    })();
});

// 0 while in flight, 1 answered, 2 failed; then the size of the answer or of the failure's words.
EM_JS(int, kestrun_http_state, (int id), { return Module.kestrunHttp[id].state; });
EM_JS(int, kestrun_http_status, (int id), { return Module.kestrunHttp[id].status; });
EM_JS(int, kestrun_http_size, (int id), { return Module.kestrunHttp[id].size; });

// Copies the bytes to `out` and forgets the transfer.
EM_JS(void, kestrun_http_take, (int id, char* out), {
    var t = Module.kestrunHttp[id];
    delete Module.kestrunHttp[id];
    for (var i = 0, at = out; i < t.bytes.length; at += t.bytes[i].length, i++) HEAPU8.set(t.bytes[i], at);
});

// Stops a transfer nobody waits for.
EM_JS(void, kestrun_http_drop, (int id), {
    var t = Module.kestrunHttp[id];
    delete Module.kestrunHttp[id];
    if (t && t.state === 0) { t.state = 2; clearTimeout(t.timer); t.ctl.abort(); }
});
// clang-format on

namespace engine {

struct HttpTransfer {
    std::shared_ptr<HttpRequest> request;
    int id = 0;

    // True once the transfer has ended and its outcome is in the request.
    bool collect() {
        const int state = kestrun_http_state(id);
        if (state == 0) return false;
        HttpRequest& r = *request;
        r.status_ = kestrun_http_status(id);
        std::string bytes(static_cast<std::size_t>(kestrun_http_size(id)), '\0');
        kestrun_http_take(id, bytes.data());
        (state == 1 ? r.body_ : r.error_) = std::move(bytes);
        return true;
    }
};

struct HttpClient::Impl {
    bool running = false;
    int nextId = 1;
    std::vector<std::shared_ptr<HttpRequest>> finished;
    std::vector<HttpTransfer> active;
    std::size_t outstanding = 0;
};

// The browser sends its own user agent.
HttpClient::HttpClient(std::string) : impl_(std::make_unique<Impl>()) {
    // Under node (the headless runs) there is no network to be had.
    impl_->running =
        EM_ASM_INT({ return typeof window != 'undefined' && typeof fetch == 'function' ? 1 : 0; }) != 0;
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, const HttpOptions& options,
                                             Callback onDone) {
    auto r = NewRequest(url, options, std::move(onDone));
    ++impl_->outstanding;
    if (r->error_.empty() && !impl_->running) r->error_ = "HTTP client is not running";
    if (!r->error_.empty()) {
        impl_->finished.push_back(r);
        return r;
    }
    HttpTransfer t{r, impl_->nextId++};
    // The browser has no separate connect limit: the total one covers both.
    kestrun_http_start(t.id, url.c_str(), static_cast<double>(options.maxBytes),
                       static_cast<double>(options.totalTimeoutMs));
    impl_->active.push_back(std::move(t));
    return r;
}

std::size_t HttpClient::pump() {
    std::erase_if(impl_->active, [&](HttpTransfer& t) {
        if (t.request->cancelRequested()) {
            kestrun_http_drop(t.id);
            t.request->error_ = "cancelled";
        } else if (!t.collect()) {
            return false;
        }
        impl_->finished.push_back(t.request);
        return true;
    });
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
    std::vector<std::shared_ptr<HttpRequest>> rest;
    for (auto& t : impl_->active) {
        kestrun_http_drop(t.id);
        t.request->error_ = "cancelled";
        rest.push_back(t.request);
    }
    impl_->active.clear();
    Drop(rest);
    Drop(impl_->finished);
    impl_->finished.clear();
    impl_->outstanding = 0;
    impl_->running = false;
}

HttpClient::~HttpClient() {
    shutdown();
}

} // namespace engine
