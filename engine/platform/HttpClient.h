#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpOptions {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    std::size_t maxBytes = 1 << 20;
    // A transfer slower than this for this long ends, so a drip-feeding server cannot hold it
    // until the total timeout. 0 seconds turns the check off.
    long lowSpeedBytesPerSec = 100;
    long lowSpeedSeconds = 5;
};

// One GET. Filled in by the worker thread, handed over in HttpClient::pump(); read the result
// only once done() is true, and only on the thread that pumps.
class HttpRequest {
  public:
    struct Key; // only HttpClient makes requests
    HttpRequest(const Key&, std::string url, HttpOptions options);

    bool done() const { return done_.load(std::memory_order_acquire); }
    bool ok() const { return done() && error_.empty(); }
    long status() const { return status_; }           // last HTTP status seen, 0 if none
    const std::string& body() const { return body_; } // empty unless ok()
    const std::string& error() const { return error_; }
    const std::string& url() const { return url_; }
    const HttpOptions& options() const { return options_; }

    // Asks the worker to drop the transfer; it then completes with the error "cancelled".
    void cancel() { cancel_.store(true, std::memory_order_relaxed); }
    bool cancelRequested() const { return cancel_.load(std::memory_order_relaxed); }

  private:
    friend class HttpClient;
    friend struct HttpTransfer;

    std::string url_;
    HttpOptions options_;
    std::function<void(const HttpRequest&)> onDone_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    long status_ = 0;
    std::string body_;
    std::string error_;
};

// Asynchronous HTTP(S) GET over libcurl on one worker thread. Only http and https are spoken,
// redirects included (at most 5). Any non-2xx status is an error.
class HttpClient {
  public:
    using Callback = std::function<void(const HttpRequest&)>;

    explicit HttpClient(std::string userAgent = {}); // none sent when empty
    ~HttpClient();                                   // same as shutdown()
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Never blocks and never calls back from inside: even a refused URL completes in pump().
    std::shared_ptr<HttpRequest> get(const std::string& url, const HttpOptions& options = {},
                                     Callback onDone = {});

    // Main loop, once a frame: marks finished requests done and runs their callbacks here.
    // Returns how many completed.
    std::size_t pump();

    // Requests issued and not yet completed by pump().
    std::size_t pending() const;

    // Blocks until every pending request has finished (answered, failed or timed out by its
    // own timeouts), so the next pump() completes them all. For runs that go faster than real
    // time and must see the same answers at the same frames.
    void waitForPending();

    // Stops and joins the worker without waiting for transfers. Whatever had not completed is
    // marked done with the error "cancelled"; callbacks do not run after shutdown.
    void shutdown();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;

    // What every platform's client does alike (HttpRequest.cpp). A link that is not safe to
    // fetch comes back with its error already set.
    static std::shared_ptr<HttpRequest> NewRequest(const std::string& url, const HttpOptions& options,
                                                   Callback onDone);
    // In order: each is marked done and its callback runs, `outstanding` counting down as it goes.
    static void Deliver(std::vector<std::shared_ptr<HttpRequest>>& ready, std::size_t& outstanding);
    // Marks each done with no callback (after shutdown nothing calls back).
    static void Drop(std::vector<std::shared_ptr<HttpRequest>>& rest);
};

} // namespace engine
