/*
 * Runs the HTTP client against a server in the same process that stalls, drips, redirects and
 * sends too much, and checks how each request ends. get() hands a request to the client's worker,
 * but the request becomes done, and its callback runs, only when the test's thread calls pump().
 * Tests therefore either pump until a request is done or first wait until the server has seen it
 * stall. The server outlives the client or engine in each case, so a stalled transfer is still
 * stalled when its client goes away.
 */
#include "engine/platform/HttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/Engine.h"
#include "tests/support/LocalServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// A local server that misbehaves on purpose. Handlers that stall watch `release`, so the
// server can always be stopped.
class HostileServer {
  public:
    // The routes are all set before the listening thread starts, so no request can meet a
    // half-filled table.
    HostileServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // Sends nothing at all, not even headers, until release_ is set.
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            ++stalled_;
            while (!release_)
                std::this_thread::sleep_for(5ms);
            res.set_content("too late", "text/plain");
        });
        // Counts once for a request, then sends one byte about every 200 ms (40 sleeps of 5 ms).
        // That is some 5 bytes a second: never silent for long, yet far under the 100 a second
        // that one of the cases demands.
        server_.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            ++stalled_;
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                for (int i = 0; i < 40 && !release_; ++i)
                    std::this_thread::sleep_for(5ms);
                // False ends the response, so the provider is not called again once the server is
                // closing.
                return !release_ && sink.write("x", 1);
            });
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'a'), "text/plain");
        });
        // The same 5000 bytes as /big but with no length declared, so the client can notice the
        // excess only while the body arrives.
        server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // offset is what has been sent so far: ten calls send 500 bytes each at 0 to 4500,
                // and the eleventh, at 5000, ends the body.
                if (offset >= 5000) {
                    sink.done();
                    return true;
                }
                return sink.write(std::string(500, 'b').data(), 500);
            });
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server_.Get("/to-ok",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        server_.Get("/loop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // Bound before the thread starts, so url() has a valid port as soon as the constructor
        // returns. The system picks a free one, which lets test runs go side by side.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = testsupport::ListenInBackground(server_);
    }

    ~HostileServer() {
        // Must come first: handlers in /hang and /drip leave their loops only on this flag, and
        // the join below would otherwise wait for them.
        release_ = true;
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Requests that reached a stalling handler, so a test knows a transfer is under way.
    int stalled() const { return stalled_; }

  private:
    httplib::Server server_;
    // Atomic, as is the counter, because handlers run on the server's threads while the test reads
    // and writes here.
    std::atomic<bool> release_{false};
    std::atomic<int> stalled_{0};
    int port_ = 0;
    std::thread thread_;
};

// Pumps as a main loop would; the bound only keeps a broken client from hanging the suite.
bool WaitStalled(const HostileServer& server, int count) {
    // Does not pump: requests have to reach the server through the client's worker alone. The
    // count covers the server's whole life, so a test with earlier stalls must add them to the
    // number it waits for.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server.stalled() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    return server.stalled() >= count;
}

bool PumpUntilDone(HttpClient& client, const HttpRequest& request) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request.done() && std::chrono::steady_clock::now() < deadline) {
        client.pump();
        std::this_thread::sleep_for(2ms);
    }
    // Reports whether the request finished rather than failing by itself, so callers wrap it in
    // ASSERT_TRUE before they read the result.
    return request.done();
}

class HttpClientTest : public ::testing::Test {
  protected:
    // Declared before the client so that it is destroyed after it.
    HostileServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, OkResponseCompletesOnlyInPumpWithCallbackOnPumpingThread) {
    int calls = 0;
    std::thread::id callbackThread;
    auto req = client.get(server.url("/ok"), {}, [&](const HttpRequest& r) {
        ++calls;
        callbackThread = std::this_thread::get_id();
        EXPECT_TRUE(r.done());
    });
    // Still pending even if the answer has already arrived, since only pump() retires a request.
    EXPECT_EQ(client.pending(), 1u);
    ASSERT_TRUE(PumpUntilDone(client, *req));
    EXPECT_TRUE(req->ok()) << req->error();
    EXPECT_EQ(req->status(), 200);
    EXPECT_EQ(req->body(), "hello");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(client.pending(), 0u);
    // One more pump must not deliver the same completion twice.
    client.pump();
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, FailuresEndWithClearErrorsAndNoBody) {
    struct Case {
        const char* path;
        HttpOptions options;
        const char* error;
    };
    HttpOptions quick;
    quick.totalTimeoutMs = 500;
    HttpOptions capped;
    capped.maxBytes = 1000;
    HttpOptions slow;
    // 20 s is longer than PumpUntilDone waits, so this case can pass only through the low-speed
    // rule: under 100 bytes a second for 1 s.
    slow.totalTimeoutMs = 20000;
    slow.lowSpeedBytesPerSec = 100;
    slow.lowSpeedSeconds = 1;
    const Case cases[] = {
        {"/missing", {}, "HTTP 404"},
        {"/hang", quick, "timed out after 500 ms"},
        {"/drip", quick, "timed out after 500 ms"},
        {"/drip", slow, "timed out: under 100 bytes/s for 1 s"},
        {"/big", capped, "too large: over 1000 bytes"},
        {"/big-chunked", capped, "too large: over 1000 bytes"},
        {"/to-file", {}, "redirect to a refused link"},
        {"/loop", {}, "more than 5 redirects"},
    };
    // All at once: the worker must run them side by side, not one after another.
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const Case& c : cases)
        requests.push_back(client.get(server.url(c.path), c.options));
    // Requests and cases share their index, so each error is compared with that of its own path.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        ASSERT_TRUE(PumpUntilDone(client, *requests[i]));
        EXPECT_FALSE(requests[i]->ok());
        EXPECT_EQ(requests[i]->error(), cases[i].error);
        // Empty even where bytes did arrive, as with the 404 page's text or the drip: a failed
        // request offers no partial body.
        EXPECT_EQ(requests[i]->body(), "");
    }
}

TEST_F(HttpClientTest, WaitingForPendingRequestsEndsWhenEachIsAnsweredOrTimedOut) {
    HttpOptions quick;
    quick.totalTimeoutMs = 300;
    auto answered = client.get(server.url("/ok"));
    auto stalled = client.get(server.url("/hang"), quick);
    auto refused = client.get("file:///etc/passwd");
    // Blocks until each request has an outcome but completes none of them. The pump below then
    // delivers all three: the answer, the timeout and the refusal.
    client.waitForPending();
    EXPECT_EQ(client.pump(), 3u);
    EXPECT_EQ(answered->body(), "hello");
    EXPECT_EQ(stalled->error(), "timed out after 300 ms");
    EXPECT_FALSE(refused->ok());
    client.waitForPending(); // nothing left: returns at once
    EXPECT_EQ(client.pending(), 0u);
}

TEST(EngineWebRequests, AHeadlessFrameWaitsForTheAnswerAWindowedOneNever) {
    HostileServer server;
    HttpOptions quick;
    quick.totalTimeoutMs = 300;
    {
        EngineOptions o;
        o.headless = true;
        o.sound = EngineOptions::Sound::Silent;
        o.offscreenDrawing = false;
        Engine e(o);
        auto req = e.http().get(server.url("/hang"), quick);
        // The frame holds until the request times out after 300 ms, and delivers the result before
        // it returns.
        e.step();
        ASSERT_TRUE(req->done()) << "the frame went on without the answer";
        EXPECT_EQ(req->error(), "timed out after 300 ms");
    }
    {
        EngineOptions o;
        o.sound = EngineOptions::Sound::Silent;
        std::unique_ptr<Engine> e;
        try {
            e = std::make_unique<Engine>(o);
        } catch (const std::exception& ex) {
            GTEST_SKIP() << "no window here: " << ex.what();
        }
        auto req = e->http().get(server.url("/hang")); // answers only when the server stops
        // Two, because the headless engine's request above already counted as the first stall on
        // this server.
        ASSERT_TRUE(WaitStalled(server, 2));
        e->step(1.0f / 60);
        EXPECT_FALSE(req->done()) << "a window waited for the network";
    }
}

TEST_F(HttpClientTest, BodyExactlyAtTheCapIsKept) {
    HttpOptions options;
    // The cap is inclusive: exactly 5000 bytes pass, and only more than that is too large.
    options.maxBytes = 5000;
    auto req = client.get(server.url("/big-chunked"), options);
    ASSERT_TRUE(PumpUntilDone(client, *req));
    EXPECT_TRUE(req->ok()) << req->error();
    EXPECT_EQ(req->body().size(), 5000u);
}

TEST_F(HttpClientTest, RedirectWithinHttpIsFollowed) {
    auto req = client.get(server.url("/to-ok"));
    ASSERT_TRUE(PumpUntilDone(client, *req));
    EXPECT_TRUE(req->ok()) << req->error();
    EXPECT_EQ(req->status(), 200);
    EXPECT_EQ(req->body(), "hello");
}

TEST_F(HttpClientTest, OtherSchemesAreRefusedBeforeAnyTransfer) {
    // The last one has an accepted scheme but no host, and is refused like the others.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://x/", "http://"}) {
        SCOPED_TRACE(url);
        auto req = client.get(url);
        EXPECT_FALSE(req->done()); // even a refusal completes in pump()
        ASSERT_TRUE(PumpUntilDone(client, *req));
        // rfind from position 0 matches only at the start, so this checks the prefix and leaves
        // the detail after it free.
        EXPECT_EQ(req->error().rfind("refused URL: ", 0), 0u) << req->error();
        EXPECT_EQ(req->body(), "");
    }
}

TEST_F(HttpClientTest, ClosedPortFailsWithoutStatus) {
    // Bind a port and let it go, so nothing listens there.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed, so the port is 0 and the system chooses a free one; getsockname then tells which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    close(fd);
    const int port = ntohs(addr.sin_port);
    auto req = client.get("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(PumpUntilDone(client, *req));
    EXPECT_FALSE(req->ok());
    // 0 means that no HTTP answer came at all, unlike a 404, which has both a status and an error.
    EXPECT_EQ(req->status(), 0);
    EXPECT_EQ(req->error(), "connection refused: 127.0.0.1 port " + std::to_string(port));

    // Said once, in plain words (the library's own text repeated the phrase).
    auto nowhere = client.get("http://kestrun-no-such-host.invalid/feed.json");
    // The .invalid ending is reserved for names that never resolve, so the lookup fails on any
    // network.
    ASSERT_TRUE(PumpUntilDone(client, *nowhere));
    EXPECT_EQ(nowhere->error(), "could not find the server kestrun-no-such-host.invalid");
}

TEST_F(HttpClientTest, CancelEndsAStalledTransfer) {
    HttpOptions patient;
    // With 60 s in all and no low-speed time, nothing but cancel() ends the request within
    // PumpUntilDone's 10 s.
    patient.totalTimeoutMs = 60000;
    patient.lowSpeedSeconds = 0;
    auto req = client.get(server.url("/hang"), patient);
    ASSERT_TRUE(WaitStalled(server, 1));
    // Cancelling does not complete the request on the spot; like any other ending it arrives
    // through pump().
    req->cancel();
    ASSERT_TRUE(PumpUntilDone(client, *req));
    EXPECT_EQ(req->error(), "cancelled");
}

TEST(HttpClientShutdown, DestroyingTheClientDropsStalledTransfersWithoutCallbacks) {
    HostileServer server;
    HttpOptions patient;
    patient.totalTimeoutMs = 60000;
    patient.lowSpeedSeconds = 0;
    bool called = false;
    // Held outside the client's scope, so the requests can still be inspected after the client is
    // gone.
    std::shared_ptr<HttpRequest> hang, drip;
    {
        HttpClient client;
        hang = client.get(server.url("/hang"), patient, [&](const HttpRequest&) { called = true; });
        drip = client.get(server.url("/drip"), patient, [&](const HttpRequest&) { called = true; });
        // Both transfers must be under way, or the destructor would be tried only on requests that
        // had not started.
        ASSERT_TRUE(WaitStalled(server, 2));
    }
    EXPECT_TRUE(hang->done());
    EXPECT_TRUE(drip->done());
    EXPECT_EQ(hang->error(), "cancelled");
    EXPECT_EQ(drip->error(), "cancelled");
    EXPECT_FALSE(called);
}

} // namespace
} // namespace engine
