/*
 * Tests the "more games" feed from its text to the stored result. The first tests check parsing,
 * splitting and link filtering alone; the later ones run VersionManager against a small HTTP
 * server on this machine. There the world's steps drive both the fetch routine and the HTTP client
 * through Pump, while the server answers on its own thread and records the paths asked for, which
 * is how the order and number of requests are checked.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/HttpClient.h"
#include "game/ui/VersionManager.h"
#include "tests/support/Seams.h"

namespace {

using namespace std::chrono_literals;

TEST(PlayerInfo, ReadsMembersByNameAndRejectsWhatIsNotAJsonObject) {
    struct Case {
        const char* json;
        std::optional<std::string> g, i;
    };
    // A member that is absent or null comes back as nullopt, while one that is present but empty
    // stays an empty string. Unknown members are ignored, and commas inside a value are left for
    // SplitFeedList.
    const Case cases[] = {
        {R"({"v":"1","g":"a,b","i":"x,y","n":"N"})", "a,b", "x,y"},
        {R"({"v":"1","i":"x"})", std::nullopt, "x"},
        {R"({"g":"","i":""})", "", ""},
        {R"({"g":"a","i":"x","extra":[1,2],"w":{"k":1}})", "a", "x"},
        {R"({"g":null,"i":"x"})", std::nullopt, "x"},
    };
    for (const Case& c : cases) {
        PlayerInfo p = PlayerInfo::CreateFromJSON(c.json);
        EXPECT_EQ(p.g, c.g) << c.json;
        EXPECT_EQ(p.i, c.i) << c.json;
    }
    // Cut off, plain text, nothing at all, and valid JSON whose top level is an array.
    for (const char* bad : {"{\"g\": ", "not json", "", "[\"g\"]"}) {
        try {
            PlayerInfo::CreateFromJSON(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::invalid_argument& e) {
            // rfind with position 0 is a "starts with" test; the size check after it wants some
            // detail behind the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("Invalid json string: ", 0), 0u) << e.what();
            EXPECT_GT(std::string(e.what()).size(), std::string("Invalid json string: ").size());
        }
    }
}

// The entry count is the number of commas plus one: "a,,b" gives three entries, and an empty text
// gives one empty entry, not an empty list.
TEST(SplitFeedList, SplitsAtEveryCommaKeepingEmptyEntriesAndSpaces) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a,b", {"a", "b"}},       {"", {""}},        {"a,,b", {"a", "", "b"}},
        {" a , b", {" a ", " b"}}, {"a,", {"a", ""}}, {",", {"", ""}},
    };
    for (auto& [text, want] : cases)
        EXPECT_EQ(SplitFeedList(text), want) << "'" << text << "'";
}

// The scheme is matched without regard to case, and a space rejects an otherwise good link.
TEST(IsOpenableGameLink, OnlyWebLinks) {
    EXPECT_TRUE(IsOpenableGameLink("https://kestrun.example.com/game"));
    EXPECT_TRUE(IsOpenableGameLink("HTTP://example.com/x"));
    for (const char* bad : {"", "market://details?id=x", "javascript:alert(1)", "file:///etc/passwd", "/game",
                            "https://example.com/a b"})
        EXPECT_FALSE(IsOpenableGameLink(bad)) << bad;
}

// A 1x1 PNG.
constexpr char kPngBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
                             "\0\0\0\rIDATx\x9c"
                             "c\0\x01\0\0\x05\0\x01\r\n-\xb4\0\0\0\0IEND\xae"
                             "B`\x82";
// The length is given because the bytes contain zeros, at which a plain C string would end; minus
// 1 drops the literal's own terminator.
const std::string kPng(kPngBytes, sizeof kPngBytes - 1);
constexpr char kJpegBytes[] = "\xff\xd8\xff\xe0\0\x10JFIF";
const std::string kJpegStart(kJpegBytes, sizeof kJpegBytes - 1);

// Handlers run off the test's thread. The port is bound before that thread starts, so url() is
// valid as soon as the constructor returns.
struct FeedServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards hits, which the server's logger fills while the test reads it through requests().
    std::mutex m;
    std::vector<std::string> hits;

    FeedServer() {
        server.set_keep_alive_max_count(1); // so stop() does not wait out an idle connection
        server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard lock(m);
            hits.push_back(req.path);
        });
        server.Get("/feed.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"v":"3","g":")" + url("/game1") +
                                R"(,https://kestrun.example.com/game2","i":")" + url("/icon1.png") + "," +
                                url("/icon2.jpg") + R"(","n":"x"})",
                            "application/json");
        });
        server.Get("/no-icons.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"g":"https://kestrun.example.com/game1"})", "application/json");
        });
        server.Get("/icon1.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kPng, "image/png");
        });
        server.Get("/icon2.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kJpegStart, "image/jpeg");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~FeedServer() {
        // Stop has to come first: the thread sits in the listen loop, and join would otherwise
        // wait forever.
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::vector<std::string> requests() {
        std::lock_guard lock(m);
        return hits;
    }
};

// Pumps the client at the start of each world frame, so stepping the world is enough to drive
// requests. It keeps a reference, so the client must outlive it.
struct Pump : engine::Module {
    explicit Pump(engine::HttpClient& c) : client(c) {}
    void beginFrame(engine::World&) override { client.pump(); }
    engine::HttpClient& client;
};

// The member order matters: destruction runs backwards, so the seams go before the log list and
// the client they refer to, and the world goes before its pump module.
struct VersionManagerTest : ::testing::Test {
    engine::HttpClient http;
    Pump pump{http};
    engine::World world;
    std::vector<std::string> logs;
    testsupport::Seams seams;

    void SetUp() override {
        world.addModule(&pump);
        seams.http(&http);
        seams.log([this](std::string_view l) { logs.emplace_back(l); });
    }
    VersionManager& Make(const std::string& url) {
        auto& v = world.CreateObject("VersionManager").AddComponent<VersionManager>();
        // Set before AwakePending, so the component wakes with its address in place.
        v.urlServer = url;
        world.AwakePending();
        return v;
    }
    // Frames until the routine has nothing left in flight; bounded so a broken
    // fetch cannot hang the suite.
    void RunFetch() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // At least one step always runs, and both counts are checked because a routine may be
        // between two requests with none pending. The 1 ms sleep gives the network time to answer.
        do {
            world.step(1.0f / 60);
            std::this_thread::sleep_for(1ms);
        } while ((world.scheduler().count() > 0 || http.pending() > 0) &&
                 std::chrono::steady_clock::now() < deadline);
    }
};

TEST_F(VersionManagerTest, FetchesTheFeedOnceThenItsIconsOneByOneInOrder) {
    FeedServer server;
    seams.feed(server.url("/feed.json")); // the scene leaves the field empty
    VersionManager& v = Make("");
    Make(""); // a later copy fetches nothing
    RunFetch();
    EXPECT_EQ(v.linkGameArray,
              (std::vector<std::string>{server.url("/game1"), "https://kestrun.example.com/game2"}));
    ASSERT_EQ(v.texture2DArray.size(), 2u);
    EXPECT_EQ(v.texture2DArray[0].bytes, kPng);
    EXPECT_EQ(v.texture2DArray[1].bytes, kJpegStart);
    EXPECT_TRUE(v.texture2DArray[0].looksLikeImage());
    EXPECT_TRUE(v.texture2DArray[1].looksLikeImage());
    // The exact list proves the order and also that the second copy sent no request of its own.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/feed.json", "/icon1.png", "/icon2.jpg"}));
    EXPECT_EQ(VersionManager::Instance.get(), &v);
}

TEST_F(VersionManagerTest, AnUnreachableServerIsLoggedAndNothingStored) {
    // Port 1 on this machine normally has no listener, so the connection fails quickly and needs
    // no outside network.
    VersionManager& v = Make("http://127.0.0.1:1/feed.json");
    RunFetch();
    EXPECT_TRUE(v.linkGameArray.empty());
    EXPECT_TRUE(v.texture2DArray.empty());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("more games feed: ", 0), 0u) << logs[0];
}

// The feed does hold a game link, yet without the icon member even that link is not kept.
TEST_F(VersionManagerTest, AFeedWithoutIconsStoresNothing) {
    FeedServer server;
    VersionManager& v = Make(server.url("/no-icons.json"));
    RunFetch();
    EXPECT_TRUE(v.linkGameArray.empty());
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/no-icons.json"});
}

} // namespace
