#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/HttpClient.h"
#include "game/HeadlessGame.h"
#include "game/ui/VersionManager.h"
#include "tests/support/LocalServer.h"
#include "tests/support/Seams.h"

namespace {

using namespace std::chrono_literals;

TEST(PlayerInfo, ReadsMembersByNameAndRejectsWhatIsNotAJsonObject) {
    struct Case {
        const char* json;
        std::optional<std::string> g, i;
    };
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
    for (const char* bad : {"{\"g\": ", "not json", "", "[\"g\"]"}) {
        try {
            PlayerInfo::CreateFromJSON(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Invalid json string: ", 0), 0u) << e.what();
            EXPECT_GT(std::string(e.what()).size(), std::string("Invalid json string: ").size());
        }
    }
}

TEST(SplitFeedList, SplitsAtEveryCommaKeepingEmptyEntriesAndSpaces) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a,b", {"a", "b"}},       {"", {""}},        {"a,,b", {"a", "", "b"}},
        {" a , b", {" a ", " b"}}, {"a,", {"a", ""}}, {",", {"", ""}},
    };
    for (auto& [text, want] : cases)
        EXPECT_EQ(SplitFeedList(text), want) << "'" << text << "'";
}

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
const std::string kPng(kPngBytes, sizeof kPngBytes - 1);
constexpr char kJpegBytes[] = "\xff\xd8\xff\xe0\0\x10JFIF";
const std::string kJpegStart(kJpegBytes, sizeof kJpegBytes - 1);

struct FeedServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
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
        thread = testsupport::ListenInBackground(server);
    }
    ~FeedServer() {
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

struct Pump : engine::Module {
    explicit Pump(engine::HttpClient& c) : client(c) {}
    void beginFrame(engine::World&) override { client.pump(); }
    engine::HttpClient& client;
};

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
        v.urlServer = url;
        world.AwakePending();
        return v;
    }
    // Frames until the routine has nothing left in flight; bounded so a broken
    // fetch cannot hang the suite.
    void RunFetch() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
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
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/feed.json", "/icon1.png", "/icon2.jpg"}));
    EXPECT_EQ(VersionManager::Instance.get(), &v);
}

TEST_F(VersionManagerTest, AnUnreachableServerIsLoggedAndNothingStored) {
    VersionManager& v = Make("http://127.0.0.1:1/feed.json");
    RunFetch();
    EXPECT_TRUE(v.linkGameArray.empty());
    EXPECT_TRUE(v.texture2DArray.empty());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("more games feed: ", 0), 0u) << logs[0];
}

TEST_F(VersionManagerTest, AFeedWithoutIconsStoresNothing) {
    FeedServer server;
    VersionManager& v = Make(server.url("/no-icons.json"));
    RunFetch();
    EXPECT_TRUE(v.linkGameArray.empty());
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/no-icons.json"});
}

// --- The feed in a headless run of the real engine, against a local server.

// Serves fixed answers, each after its own delay, and keeps the paths asked for.
struct AnswersServer {
    struct Answer {
        std::string body;
        int delayMs = 0;
    };
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex m;
    std::vector<std::string> hits;
    std::map<std::string, Answer> answers;

    explicit AnswersServer(std::map<std::string, Answer> a) : answers(std::move(a)) {
        server.set_keep_alive_max_count(1);
        server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(m);
                hits.push_back(req.path);
            }
            auto it = answers.find(req.path);
            if (it == answers.end()) {
                res.status = 404;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(it->second.delayMs));
            res.set_content(it->second.body, "application/octet-stream");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = testsupport::ListenInBackground(server);
    }
    ~AnswersServer() {
        server.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::vector<std::string> requests() {
        std::lock_guard lock(m);
        return hits;
    }
};

// The 1x1 PNG declaring another size (what a hostile icon server sends).
std::string PngDeclaring(unsigned w, unsigned h) {
    std::string png = kPng;
    for (unsigned k = 0; k < 4; ++k) {
        png[16 + k] = static_cast<char>(w >> (24 - 8 * k));
        png[20 + k] = static_cast<char>(h >> (24 - 8 * k));
    }
    return png;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct FeedRun {
    std::vector<std::string> links;
    std::vector<std::string> icons; // the bytes of each slot
    std::vector<std::string> logs;
    std::vector<std::string> requests;
    std::vector<std::pair<size_t, size_t>> timeline; // links and icons held, frame by frame
};

// A headless game holding a feed component for `url` ("$" stands for the
// server), run for 30 frames.
FeedRun RunFeed(const std::string& url, std::map<std::string, AnswersServer::Answer> answers) {
    AnswersServer server(std::move(answers));
    for (auto& [path, answer] : server.answers)
        answer.body = Replace(answer.body, "$", server.base());
    FeedRun run;
    engine::SetLogSink([&](std::string_view l) { run.logs.emplace_back(l); });
    {
        HeadlessGame g{HeadlessGameOptions{.scene = -1}};
        auto& v = g.world().CreateObject("Feed").AddComponent<VersionManager>();
        v.urlServer = Replace(url, "$", server.base());
        g.world().AwakePending();
        for (int f = 0; f < 30; ++f) {
            g.frames(1);
            size_t icons = 0;
            for (const GameIcon& i : v.texture2DArray)
                icons += !i.bytes.empty();
            run.timeline.emplace_back(v.linkGameArray.size(), icons);
        }
        run.links = v.linkGameArray;
        for (const GameIcon& i : v.texture2DArray)
            run.icons.push_back(i.bytes);
    }
    engine::SetLogSink({});
    run.requests = server.requests();
    return run;
}

TEST(FeedInAHeadlessRun, TheSameAnswersGiveTheSameRunHoweverSlowTheServer) {
    auto answers = [](int delayMs) {
        return std::map<std::string, AnswersServer::Answer>{
            {"/feed.json",
             {R"({"g":"https://a.example/1,https://a.example/2","i":"$/1.png,$/2.png"})", delayMs}},
            {"/1.png", {kPng, delayMs}},
            {"/2.png", {kPng, delayMs}},
        };
    };
    const FeedRun quick = RunFeed("$/feed.json", answers(0));
    const FeedRun slow = RunFeed("$/feed.json", answers(300));
    EXPECT_EQ(slow.links, (std::vector<std::string>{"https://a.example/1", "https://a.example/2"}));
    EXPECT_EQ(slow.icons, (std::vector<std::string>{kPng, kPng}));
    EXPECT_EQ(slow.timeline, quick.timeline);
    EXPECT_TRUE(slow.logs.empty()) << slow.logs[0];
}

TEST(FeedInAHeadlessRun, HostileFeedsAreCutDownWithOneLineEach) {
    std::string manyLinks, manyIcons;
    std::vector<std::string> firstTwelve, twelveIcons = {"/feed.json"};
    for (int k = 0; k < 30; ++k) {
        const std::string link = "https://a.example/" + std::to_string(k);
        manyLinks += (k ? "," : "") + link;
        manyIcons += (k ? "," : "") + std::string("$/i.png?") + std::to_string(k);
        if (k < 12) {
            firstTwelve.push_back(link);
            twelveIcons.push_back("/i.png");
        }
    }
    struct Case {
        const char* what;
        std::string url;
        std::map<std::string, AnswersServer::Answer> answers;
        std::vector<std::string> links;
        std::vector<std::string> icons;
        std::vector<std::string> requests;
        std::vector<std::string> logs; // a part of each line
    };
    const Case cases[] = {
        {"an icon declaring 30000x30000 pixels",
         "$/feed.json",
         {{"/feed.json", {R"({"g":"https://a.example/1,https://a.example/2","i":"$/huge.png,$/ok.png"})"}},
          {"/huge.png", {PngDeclaring(30000, 30000)}},
          {"/ok.png", {kPng}}},
         {"https://a.example/1", "https://a.example/2"},
         {"", kPng},
         {"/feed.json", "/huge.png", "/ok.png"},
         {"30000x30000 pixels, larger than 512x512"}},
        {"a tall narrow icon",
         "$/feed.json",
         {{"/feed.json", {R"({"g":"https://a.example/1","i":"$/tall.png"})"}},
          {"/tall.png", {PngDeclaring(4, 600)}}},
         {"https://a.example/1"},
         {""},
         {"/feed.json", "/tall.png"},
         {"4x600 pixels, larger than 512x512"}},
        {"a feed of more than 1 MB",
         "$/feed.json",
         {{"/feed.json",
           {R"({"g":"https://a.example/1","i":"","pad":")" + std::string(1 << 20, 'x') + R"("})"}}},
         {},
         {},
         {"/feed.json"},
         {"more games feed: response larger than 1048576 bytes"}},
        {"an icon just at the limit",
         "$/feed.json",
         {{"/feed.json", {R"({"g":"https://a.example/1","i":"$/edge.png"})"}},
          {"/edge.png", {PngDeclaring(512, 512)}}},
         {"https://a.example/1"},
         {PngDeclaring(512, 512)},
         {"/feed.json", "/edge.png"},
         {}},
        {"thirty games",
         "$/feed.json",
         {{"/feed.json", {R"({"g":")" + manyLinks + R"(","i":")" + manyIcons + R"("})"}}, {"/i.png", {kPng}}},
         firstTwelve,
         std::vector<std::string>(12, kPng),
         twelveIcons,
         {"shows the first 12 games and leaves out 18 more"}},
        {"links a tap could not open",
         "$/feed.json",
         {{"/feed.json",
           {R"({"g":"market://details?id=x,https://a.example/ok,javascript:alert(1),","i":"$/0,$/1,$/2,$/3"})"}},
          {"/1", {kPng}}},
         {"https://a.example/ok"},
         {kPng},
         {"/feed.json", "/1"},
         {"left out 3 links that a tap could not open (not http or https), the first: "
          "market://details?id=x"}},
        {"no feed address", "", {}, {}, {}, {}, {}},
        {"no server",
         "http://127.0.0.1:1/feed.json",
         {},
         {},
         {},
         {},
         {"more games feed: could not connect to 127.0.0.1 port 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FeedRun run = RunFeed(c.url, c.answers);
        EXPECT_EQ(run.links, c.links);
        EXPECT_EQ(run.icons, c.icons);
        EXPECT_EQ(run.requests, c.requests) << "icons of games left out are not fetched";
        ASSERT_EQ(run.logs.size(), c.logs.size()) << (run.logs.empty() ? "" : run.logs[0]);
        for (size_t k = 0; k < c.logs.size(); ++k)
            EXPECT_NE(run.logs[k].find(c.logs[k]), std::string::npos) << run.logs[k];
    }
}

} // namespace
