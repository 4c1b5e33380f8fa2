/*
 * Fetches web resources on one worker thread and hands the results back on the thread that calls
 * pump(). A request goes from get() through the incoming list to Run(), which gives it an
 * HttpTransfer and drives it with libcurl's multi interface. Finish() writes the status, body or
 * error into the request, Complete() moves it to the finished list, and pump() empties that list.
 * The two lists are shared under one mutex, while the count of outstanding requests stays with the
 * calling thread. shutdown() joins the worker before it frees the multi handle, and nothing can be
 * started afterwards.
 */
#include "engine/platform/HttpClient.h"

// libcurl and its TLS libraries are loaded at the first web request, not at
// start-up: a game that never asks for the feed never maps their megabytes.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

// A long because curl_easy_setopt is variadic and reads this option as a long; a plain int could
// be read wrongly. The error text uses it too, so the limit and the message stay in step.
constexpr long kMaxRedirects = 5;

// The libcurl entry points, found by name at run time. The decltype types come from the curl
// header, so calls through the table are checked against the real signatures without linking to
// the library.
struct CurlLib {
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
};

// Written only inside LoadCurl(), before the worker thread exists, so both threads can later read
// it without a lock.
CurlLib g_curl;

// The pointers are null until LoadCurl() has succeeded, so call through this only on paths that
// follow a successful Start().
const CurlLib& Curl() {
    return g_curl;
}

// Loads libcurl once; false when it is not there or lacks a function.
bool LoadCurl() {
    // The outcome is remembered with the flag: a failed load is not tried again, and later calls
    // return the same false.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // The handle is not closed after loading, since the pointers in g_curl lead into the
        // library for the rest of the process.
        void* lib = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
        if (lib == nullptr) return;
        bool all = true;
        // One missing symbol turns `all` false for good, though the remaining lookups still run.
        auto get = [&](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
            all = all && fn != nullptr;
        };
        get(g_curl.easy_cleanup, "curl_easy_cleanup");
        get(g_curl.easy_getinfo, "curl_easy_getinfo");
        get(g_curl.easy_init, "curl_easy_init");
        get(g_curl.easy_setopt, "curl_easy_setopt");
        get(g_curl.easy_strerror, "curl_easy_strerror");
        get(g_curl.free, "curl_free");
        get(g_curl.global_init, "curl_global_init");
        get(g_curl.multi_add_handle, "curl_multi_add_handle");
        get(g_curl.multi_cleanup, "curl_multi_cleanup");
        get(g_curl.multi_info_read, "curl_multi_info_read");
        get(g_curl.multi_init, "curl_multi_init");
        get(g_curl.multi_perform, "curl_multi_perform");
        get(g_curl.multi_poll, "curl_multi_poll");
        get(g_curl.multi_remove_handle, "curl_multi_remove_handle");
        get(g_curl.multi_wakeup, "curl_multi_wakeup");
        get(g_curl.url, "curl_url");
        get(g_curl.url_cleanup, "curl_url_cleanup");
        get(g_curl.url_get, "curl_url_get");
        get(g_curl.url_set, "curl_url_set");
        // The order matters: global_init is itself one of the looked-up pointers and may be called
        // only once all are known to be there.
        ok = all && g_curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return ok;
}

} // namespace

// Worker-side state of one transfer; touched only by the worker thread.
struct HttpTransfer {
    std::shared_ptr<HttpRequest> request;
    // Points at the client's stop flag, which outlives the transfer because shutdown() joins the
    // worker first.
    const std::atomic<bool>* stop = nullptr;
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;
    // libcurl keeps a pointer to this buffer, so it has to live as long as the easy handle. It
    // stays empty when libcurl has no detailed text.
    char errbuf[CURL_ERROR_SIZE] = {};

    // Checks the cap before appending, so the body never grows past it; a body of exactly maxBytes
    // passes. With a cap of 1000 and 900 bytes held, a chunk of 100 is kept and one of 101 ends
    // the transfer.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<HttpTransfer*>(user);
        const size_t n = size * count;
        if (t->body.size() + n > t->request->options_.maxBytes) {
            t->tooLarge = true;
            return 0; // a short write makes libcurl abort the transfer
        }
        t->body.append(data, n);
        return n;
    }

    // A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // Finish() reports as "cancelled".
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<HttpTransfer*>(user);
        return (t->stop->load(std::memory_order_relaxed) || t->request->cancelRequested()) ? 1 : 0;
    }

    // Gives libcurl raw pointers to this object, so the transfer must not move or be freed while
    // the handle lives. After a false return `easy` is null and there is nothing to clean up.
    bool Setup(const std::string& userAgent) {
        easy = Curl().easy_init();
        if (easy == nullptr) return false;
        const HttpOptions& o = request->options_;
        Curl().easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
        // Keeps libcurl from using signals for its timeouts, which would be unsound in a process
        // with several threads.
        Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
        Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        Curl().easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
        Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS,
                           static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
        Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
        Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
        if (o.lowSpeedSeconds > 0) {
            Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, o.lowSpeedBytesPerSec);
            Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, o.lowSpeedSeconds);
        }
        // Refuses early when the server announces a body over the cap; the write callback
        // still counts for bodies of unknown length.
        Curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBytes));
        Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::Write);
        Curl().easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // Progress calls are off by default; without this line Progress() would not run and could
        // not abort a transfer.
        Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::Progress);
        Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
        if (!userAgent.empty()) Curl().easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
        Curl().easy_setopt(easy, CURLOPT_PRIVATE, this);
        return true;
    }

    // Chooses the wording from the elapsed time, with a tenth of slack for timer error. With the
    // default limits, no connection after 5000 ms is past 4500 and reads as a connect timeout; a
    // connected transfer ended at 7000 ms is under 13500 and reads as too slow; one ended at 15000
    // ms reads as the total timeout.
    std::string TimeoutText() const {
        const HttpOptions& o = request->options_;
        curl_off_t connectUs = 0;
        curl_off_t totalUs = 0;
        Curl().easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectUs);
        Curl().easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &totalUs);
        if (connectUs == 0 && totalUs / 1000 >= o.connectTimeoutMs * 9 / 10 &&
            o.connectTimeoutMs < o.totalTimeoutMs) {
            return "connect timed out after " + std::to_string(o.connectTimeoutMs) + " ms";
        }
        // libcurl reports both limits with one code; the clock tells them apart.
        if (o.lowSpeedSeconds > 0 && totalUs / 1000 < o.totalTimeoutMs * 9 / 10) {
            return "timed out: under " + std::to_string(o.lowSpeedBytesPerSec) + " bytes/s for " +
                   std::to_string(o.lowSpeedSeconds) + " s";
        }
        return "timed out after " + std::to_string(o.totalTimeoutMs) + " ms";
    }

    // The host (and port, when given) the transfer was going to, for messages.
    std::string Host() const {
        // The effective URL is the last one tried, so after a redirect the message names the
        // server that failed and not the one first asked.
        const char* last = nullptr;
        Curl().easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &last);
        std::string text;
        if (CURLU* u = Curl().url()) {
            char* host = nullptr;
            char* port = nullptr;
            if (Curl().url_set(u, CURLUPART_URL, last ? last : request->url_.c_str(), 0) == CURLUE_OK &&
                Curl().url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
                text = host;
                // With no flags set, a URL without an explicit port gives an error here, and the
                // text is then the host alone.
                if (Curl().url_get(u, CURLUPART_PORT, &port, 0) == CURLUE_OK)
                    text += std::string(" port ") + port;
            }
            // libcurl allocated these strings, so its own free must release them; it accepts null
            // for a part that was not found.
            Curl().free(host);
            Curl().free(port);
            Curl().url_cleanup(u);
        }
        return text.empty() ? request->url_ : text;
    }

    // Moves the outcome into the request; the main thread reads it after pump().
    void Finish(CURLcode result) {
        // Has to run before Drop(), because the status, times and URL are read from the easy
        // handle.
        HttpRequest& r = *request;
        long code = 0;
        Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        r.status_ = code;
        if (result == CURLE_OK) {
            if (code >= 200 && code < 300) {
                // The body moves over only for a 2xx answer, so an error page's text is discarded
                // with the transfer.
                r.body_ = std::move(body);
            } else {
                r.error_ = "HTTP " + std::to_string(code);
            }
            return;
        }
        // Write()'s refusal reaches this point as a general write error, so the flag is what
        // identifies it. The other code comes from the size the server announced.
        if (tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            r.error_ = "too large: over " + std::to_string(r.options_.maxBytes) + " bytes";
        } else if (result == CURLE_ABORTED_BY_CALLBACK) {
            r.error_ = "cancelled";
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            r.error_ = TimeoutText();
        } else if (result == CURLE_UNSUPPORTED_PROTOCOL) {
            // The first URL was checked before the transfer, so this came from a Location header.
            r.error_ = "redirect to a refused link";
        } else if (result == CURLE_TOO_MANY_REDIRECTS) {
            r.error_ = "more than " + std::to_string(kMaxRedirects) + " redirects";
        } else if (result == CURLE_COULDNT_RESOLVE_HOST) {
            r.error_ = "could not find the server " + Host();
        } else if (result == CURLE_COULDNT_CONNECT) {
            // libcurl has one code for every failed connect; the system's errno singles out a
            // refusal.
            long os = 0;
            Curl().easy_getinfo(easy, CURLINFO_OS_ERRNO, &os);
            r.error_ = (os == ECONNREFUSED ? "connection refused: " : "could not connect to ") + Host();
        } else {
            r.error_ = errbuf[0] != '\0' ? errbuf : Curl().easy_strerror(result);
        }
    }
};

// State shared by the calling thread and the worker. Once the worker runs, `multi` is driven by it
// alone, apart from multi_wakeup(), which libcurl allows from another thread.
struct HttpClient::Impl {
    std::string userAgent;
    // Atomic because Progress() reads it in the middle of a transfer without holding the mutex.
    std::atomic<bool> stop{false};
    CURLM* multi = nullptr;
    std::thread worker;
    bool tried = false; // main thread only: Start() was called

    bool Start(); // loads libcurl and starts the worker, once

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finishedOne;
    std::vector<std::shared_ptr<HttpRequest>> incoming; // guarded by mutex
    std::vector<std::shared_ptr<HttpRequest>> finished; // guarded by mutex

    // Raised in get() and counted down as results are delivered, so it includes requests that have
    // finished but still wait for pump().
    std::size_t outstanding = 0; // main thread only

    // Called from the worker, and from get() for requests that fail before reaching it. The
    // request's fields must be final by now, since the other thread may take it as soon as the
    // lock is released.
    void Complete(std::shared_ptr<HttpRequest> r) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished.push_back(std::move(r));
        }
        finishedOne.notify_all();
    }

    // The order is fixed: the handle leaves the multi before it is cleaned up, and the transfer
    // goes last because the handle points into it.
    static void Drop(CURLM* m, HttpTransfer* t) {
        Curl().multi_remove_handle(m, t->easy);
        Curl().easy_cleanup(t->easy);
        delete t;
    }

    void Run() {
        std::unordered_map<CURL*, HttpTransfer*> active;
        for (;;) {
            std::vector<std::shared_ptr<HttpRequest>> batch;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Sleeps here only when no transfer is running. Otherwise it just collects new
                // requests, and the waiting is done in multi_poll() below.
                if (active.empty()) {
                    wake.wait(lock, [&] { return stop.load() || !incoming.empty(); });
                }
                batch.swap(incoming);
            }
            if (stop.load()) {
                for (auto& r : batch) {
                    r->error_ = "cancelled";
                    Complete(std::move(r));
                }
                break;
            }
            for (auto& r : batch) {
                auto* t = new HttpTransfer;
                t->request = r;
                t->stop = &stop;
                // Evaluated left to right: a request cancelled while queued never gets a handle,
                // and one whose setup failed is not added to the multi.
                if (r->cancelRequested() || !t->Setup(userAgent) ||
                    Curl().multi_add_handle(multi, t->easy) != CURLM_OK) {
                    r->error_ = r->cancelRequested() ? "cancelled" : "could not start the transfer";
                    if (t->easy != nullptr) Curl().easy_cleanup(t->easy);
                    delete t;
                    Complete(std::move(r));
                    continue;
                }
                active.emplace(t->easy, t);
            }

            int running = 0;
            // Does what can be done without blocking; a small or failed transfer may already be
            // complete when it returns.
            Curl().multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = Curl().multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active.find(msg->easy_handle);
                if (it == active.end()) continue;
                HttpTransfer* t = it->second;
                active.erase(it);
                // Finish() comes before Drop() also because removing the handle makes `msg`
                // invalid.
                t->Finish(msg->data.result);
                // Takes a reference of its own, since Drop() deletes the transfer that holds the
                // other one.
                auto r = t->request;
                Drop(multi, t);
                Complete(std::move(r));
            }
            // A cancelled request may sit in a quiet transfer that gets no progress call soon.
            for (auto it = active.begin(); it != active.end();) {
                if (it->second->request->cancelRequested()) {
                    auto r = it->second->request;
                    r->error_ = "cancelled";
                    Drop(multi, it->second);
                    it = active.erase(it);
                    Complete(std::move(r));
                } else {
                    ++it;
                }
            }
            // Capped so a cancel() is seen soon even on a silent connection.
            if (!active.empty()) {
                // multi_wakeup() ends this wait early, so a new request or a shutdown need not sit
                // out the 100 ms.
                Curl().multi_poll(multi, nullptr, 0, 100, nullptr);
            }
        }
        for (auto& [easy, t] : active) {
            auto r = t->request;
            r->error_ = "cancelled";
            Drop(multi, t);
            Complete(std::move(r));
        }
    }
};

HttpClient::HttpClient(std::string userAgent) : impl_(std::make_unique<Impl>()) {
    impl_->userAgent = std::move(userAgent);
}

bool HttpClient::Impl::Start() {
    // A repeated call reports whether the first one worked. After shutdown() `multi` is null, so
    // this gives false and get() completes the request with an error.
    if (tried) return multi != nullptr;
    tried = true;
    // Without libcurl every request completes with an error instead of the game stopping.
    if (!LoadCurl()) return false;
    multi = Curl().multi_init();
    if (multi == nullptr) return false;
    // Started last, because Run() uses `multi` and the function table from its first transfer on.
    worker = std::thread([this] { Run(); });
    return true;
}

HttpClient::~HttpClient() {
    shutdown();
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, const HttpOptions& options,
                                             Callback onDone) {
    auto r = NewRequest(url, options, std::move(onDone));
    // Counted before Complete() or the hand-over, so failed requests are included and
    // waitForPending() can compare the two totals.
    ++impl_->outstanding;
    // A link already refused skips Start(), so it does not cause libcurl to be loaded.
    if (r->error_.empty() && !impl_->Start()) r->error_ = "HTTP client is not running";
    if (!r->error_.empty()) {
        impl_->Complete(r);
    } else {
        {
            std::lock_guard<std::mutex> lock(impl_->mutex);
            impl_->incoming.push_back(r);
        }
        impl_->wake.notify_one();
        // The worker may be asleep in either of two places: the condition variable when idle,
        // multi_poll() when busy. Both are woken because this thread cannot tell which.
        Curl().multi_wakeup(impl_->multi);
    }
    return r;
}

std::size_t HttpClient::pump() {
    std::vector<std::shared_ptr<HttpRequest>> ready;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // Takes the list and releases the lock before any callback runs. A callback may call
        // get(), which locks the same mutex and would otherwise deadlock.
        ready.swap(impl_->finished);
    }
    Deliver(ready, impl_->outstanding);
    return ready.size();
}

std::size_t HttpClient::pending() const {
    return impl_->outstanding;
}

void HttpClient::waitForPending() {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    // With 3 outstanding and 1 finished it waits for two more; with none outstanding it returns at
    // once. The finished requests stay in the list for the next pump().
    impl_->finishedOne.wait(lock, [&] { return impl_->finished.size() >= impl_->outstanding; });
}

// Can be called again, as the destructor does: the second time `multi` is null and the worker part
// is skipped.
void HttpClient::shutdown() {
    impl_->tried = true; // no start after this
    if (impl_->multi != nullptr) {
        {
            std::lock_guard<std::mutex> lock(impl_->mutex);
            // Set under the mutex so that the worker cannot miss it between testing its wait
            // condition and falling asleep.
            impl_->stop.store(true);
        }
        impl_->wake.notify_one();
        Curl().multi_wakeup(impl_->multi);
        // The join must come before multi_cleanup(), since until it returns the worker may still
        // be using the multi handle and its transfers.
        if (impl_->worker.joinable()) impl_->worker.join();
        Curl().multi_cleanup(impl_->multi);
        impl_->multi = nullptr;
    }

    std::vector<std::shared_ptr<HttpRequest>> rest;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        rest.swap(impl_->finished);
    }
    // Includes requests that finished but were not yet pumped; they are marked done here without
    // their callbacks.
    Drop(rest);
    impl_->outstanding = 0;
}

} // namespace engine
