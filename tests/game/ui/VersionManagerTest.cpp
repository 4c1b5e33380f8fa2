/*
 * Checks the feed of more games from its JSON text to the links and icons held in memory, with the
 * downloads going over real HTTP to servers on the loopback address. The parsing helpers are
 * tested alone first. Then VersionManagerTest steps a bare World until the downloads end, and
 * RunFeed plays a headless game for a fixed number of frames and returns copies of what it saw.
 * Both servers answer on a thread of their own and note the paths asked for under a mutex, so a
 * test can state what was fetched as well as what was kept. A server has to be bound before a
 * component gets its address, because the port is known only then.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/HttpClient.h"
#include "game/HeadlessGame.h"
#include "game/ui/VersionManager.h"
#include "tests/support/LocalServer.h"
#include "tests/support/Seams.h"
#include "tests/support/SolidPng.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::chrono_literals;

// Covers three outcomes for a member: a string is taken as it is, an empty string stays an empty
// string, and a member that is absent or null becomes nullopt. Members the game does not know,
// even nested ones, do no harm.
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
    // Cut short, no JSON at all, empty, and last a valid JSON text that is an array instead of an
    // object.
    for (const char* bad : {"{\"g\": ", "not json", "", "[\"g\"]"}) {
        // Written out instead of EXPECT_THROW because the message is checked too.
        try {
            PlayerInfo::CreateFromJSON(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::invalid_argument& e) {
            // rfind with position 0 can match only at the start, so this means "begins with". The
            // next check wants a reason after the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("Invalid json string: ", 0), 0u) << e.what();
            EXPECT_GT(std::string(e.what()).size(), std::string("Invalid json string: ").size());
        }
    }
}

// A text with n commas gives n + 1 entries, so even "" gives one. Dropping the empty one in "a,,b"
// would shift "b" from index 2 to 1, and links and icons are paired by index.
TEST(SplitFeedList, SplitsAtEveryCommaKeepingEmptyEntriesAndSpaces) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a,b", {"a", "b"}},       {"", {""}},        {"a,,b", {"a", "", "b"}},
        {" a , b", {" a ", " b"}}, {"a,", {"a", ""}}, {",", {"", ""}},
    };
    for (auto& [text, want] : cases)
        EXPECT_EQ(SplitFeedList(text), want) << "'" << text << "'";
}

// The scheme is compared without regard to case. A path without a host and a link with a space in
// it are refused as well.
TEST(IsOpenableGameLink, OnlyWebLinks) {
    EXPECT_TRUE(IsOpenableGameLink("https://kestrun.example.com/game"));
    EXPECT_TRUE(IsOpenableGameLink("HTTP://example.com/x"));
    for (const char* bad : {"", "market://details?id=x", "javascript:alert(1)", "file:///etc/passwd", "/game",
                            "https://example.com/a b"})
        EXPECT_FALSE(IsOpenableGameLink(bad)) << bad;
}

// A 1x1 PNG.
constexpr char kPngBytes[] = "\x89PNG\r\n\x1a\n"
                             "\0\0\0\x0dIHDR"
                             "\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
                             "\0\0\0\x0bIDAT"
                             "x\xda"
                             "c`\0\x02\0\0\x05\0\x01"
                             "\xe9\xfa\xdc\xd8"
                             "\0\0\0\0IEND\xae"
                             "B`\x82";
// The length is given because the bytes contain NULs: built from the pointer alone, the string
// would end after the 8 bytes of the signature. The 1 taken off is the NUL that closes the
// literal.
const std::string kPng(kPngBytes, sizeof kPngBytes - 1);
constexpr char kJpegBytes[] = "\xff\xd8\xff\xe0\0\x10JFIF";
// Built by length as above; here the fifth byte is already a NUL.
const std::string kJpegStart(kJpegBytes, sizeof kJpegBytes - 1);

// Serves one feed with two icons and one without icons. `hits` is written on the server's threads
// and read by the test, so it is touched only with `m` held.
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
        // The body is put together when a request comes in: at this point in the constructor the
        // port is still 0, and url() would give a wrong address.
        server.Get("/feed.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"v":"3","g":")" + url("/game1") +
                                R"(,https://kestrun.example.com/game2","i":")" + url("/icon1.png") + "," +
                                url("/icon2.jpg") + R"(","n":"x"})",
                            "application/json");
        });
        server.Get("/no-icons.json", [](const httplib::Request&, httplib::Response& res) {
            // The member "i" is missing altogether, which is not the same as an empty list.
            res.set_content(R"({"g":"https://kestrun.example.com/game1"})", "application/json");
        });
        server.Get("/icon1.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kPng, "image/png");
        });
        server.Get("/icon2.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kJpegStart, "image/jpeg");
        });
        // Bound on this thread before the listener starts, so the port is set by the time the
        // constructor returns and no handler can see it as 0.
        port = server.bind_to_any_port("127.0.0.1");
        thread = testsupport::ListenInBackground(server);
    }
    // stop() ends the listening loop, without which join() would wait forever. The join is needed
    // too: destroying a thread that is still joinable terminates the program.
    ~FeedServer() {
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Returns a copy, as a reference would be read after the lock is gone.
    std::vector<std::string> requests() {
        std::lock_guard lock(m);
        return hits;
    }
};

// Gives the bare World what a full engine would do for it: the HTTP client is pumped at the start
// of a frame. It keeps only a reference, so the client must outlive it.
struct Pump : engine::Module {
    explicit Pump(engine::HttpClient& c) : client(c) {}
    void beginFrame(engine::World&) override { client.pump(); }
    engine::HttpClient& client;
};

// The order of the members matters, as they are destroyed from the last to the first: `seams` goes
// while the client and the log lines it was given still exist, and `world` goes before the module
// it points to.
struct VersionManagerTest : ::testing::Test {
    engine::HttpClient http;
    Pump pump{http};
    engine::World world;
    std::vector<std::string> logs;
    testsupport::Seams seams;

    void SetUp() override {
        world.addModule(&pump);
        seams.http(&http);
        // Each line is copied, since a string_view need not stay valid after the call.
        seams.log([this](std::string_view l) { logs.emplace_back(l); });
    }
    // The address is set between adding the component and AwakePending(), so that it is in place
    // when the component wakes.
    VersionManager& Make(const std::string& url) {
        auto& v = world.CreateObject("VersionManager").AddComponent<VersionManager>();
        v.urlServer = url;
        world.AwakePending();
        return v;
    }
    // Frames until the routine has nothing left in flight; bounded so a broken
    // fetch cannot hang the suite.
    void RunFetch() {
        // The loop steps before it tests, because on entry there may be nothing scheduled or
        // pending yet. The short sleep lets the server's thread work between frames.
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
    // Must come before Make: this is the address used when the component's own field is empty.
    seams.feed(server.url("/feed.json")); // the scene leaves the field empty
    VersionManager& v = Make("");
    Make(""); // a later copy fetches nothing
    RunFetch();
    EXPECT_EQ(v.linkGameArray,
              (std::vector<std::string>{server.url("/game1"), "https://kestrun.example.com/game2"}));
    // Two slots although the second icon is refused: a refused icon leaves an empty slot, so every
    // later one keeps the index of its link.
    ASSERT_EQ(v.texture2DArray.size(), 2u);
    EXPECT_EQ(v.texture2DArray[0].bytes, kPng);
    ASSERT_TRUE(v.texture2DArray[0].pixels);
    EXPECT_EQ(v.texture2DArray[0].pixels->width, 1);
    // The second is the start of a JPEG only: refused, with a line that says so.
    EXPECT_EQ(v.texture2DArray[1].bytes, "");
    EXPECT_FALSE(v.texture2DArray[1].pixels);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("the icon " + server.url("/icon2.jpg") + " is refused"), std::string::npos)
        << logs[0];
    // The exact list proves three things together: the order, that no icon is fetched twice, and
    // that the second component asked for nothing.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/feed.json", "/icon1.png", "/icon2.jpg"}));
    EXPECT_EQ(VersionManager::Instance.get(), &v);
}

TEST_F(VersionManagerTest, AnUnreachableServerIsLoggedAndNothingStored) {
    // Port 1 on the loopback address is expected to have no listener, so the connection is refused
    // quickly instead of timing out.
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
    // The feed does carry a link, but without an icon list it is not kept either.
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
    // Read by the handler without the lock, so it may change only while no request can arrive.
    // RunFeed edits it before it creates the game.
    std::map<std::string, Answer> answers;

    explicit AnswersServer(std::map<std::string, Answer> a) : answers(std::move(a)) {
        server.set_keep_alive_max_count(1);
        // One route takes every path. req.path comes without the query, so "/i.png?7" is looked up
        // and noted as "/i.png".
        server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // Noted before the lookup, so a path that gets a 404 is listed too. The inner
                // block releases the lock before the delay; otherwise requests() and other
                // handlers would wait for it.
                std::lock_guard lock(m);
                hits.push_back(req.path);
            }
            auto it = answers.find(req.path);
            if (it == answers.end()) {
                res.status = 404;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(it->second.delayMs));
            // Every body is sent with the same neutral type, so the header gives no hint of
            // whether it is a PNG or a JPEG.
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
    // In a PNG the width is at byte 16 and the height at byte 20, after 8 bytes of signature, 4 of
    // length and 4 of chunk type. Both are big-endian: 30000 is written as 00 00 75 30. The
    // header's checksum is left as it was, and the tests still expect the refusal to name the
    // size.
    std::string png = kPng;
    for (unsigned k = 0; k < 4; ++k) {
        png[16 + k] = static_cast<char>(w >> (24 - 8 * k));
        png[20 + k] = static_cast<char>(h >> (24 - 8 * k));
    }
    return png;
}

using testsupport::SolidPng;

// PNG stores its lengths, sizes and checksums with the highest byte first: 13 becomes 00 00 00 0D.
std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
// The length counts the data alone, while the checksum covers type and data. A chunk without data
// is therefore 12 bytes long: 4 of length, 4 of type, 4 of checksum.
std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return Be32(static_cast<uint32_t>(data.size())) + body +
           Be32(static_cast<uint32_t>(
               crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
// `size` goes in as the room in the buffer and comes back as the bytes written, hence the resize.
// The highest level turns megabytes of one repeated byte into a small file.
std::string Deflated(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}
// An 8-bit RGBA PNG of w x h whose pixel data is `idat` (deflated), with
// `extra` after its header.
std::string Png(uint32_t w, uint32_t h, const std::string& idat, const std::string& extra = "") {
    // The raw rows in `idat` are not measured against w and h, so a test can hand over more than
    // the picture takes. `extra` must consist of whole chunks. The literals carry an explicit
    // length because of the NULs in them.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           Chunk("IHDR", Be32(w) + Be32(h) + std::string("\x08\x06\0\0\0", 5)) + extra +
           Chunk("IDAT", Deflated(idat)) + Chunk("IEND", "");
}
// Takes ints because a value such as 0xFF in a braced list of char would be a narrowing error
// where char is signed.
std::string JpegBytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty one matches at every position and the loop
// would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Holds copies only, since the game and the server are gone when RunFeed returns. An empty string
// in `icons` is a slot whose icon was refused.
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
    // Possible only now that the port is known. It runs over every body, icons included, so an
    // icon that is compared byte for byte must not contain a "$".
    for (auto& [path, answer] : server.answers)
        answer.body = Replace(answer.body, "$", server.base());
    FeedRun run;
    // The sink writes into the local `run`, so it is taken away again before returning. The inner
    // block ends the game first, which keeps lines logged during its shutdown in the record.
    engine::SetLogSink([&](std::string_view l) { run.logs.emplace_back(l); });
    {
        HeadlessGame g{HeadlessGameOptions{.scene = -1}};
        auto& v = g.world().CreateObject("Feed").AddComponent<VersionManager>();
        v.urlServer = Replace(url, "$", server.base());
        g.world().AwakePending();
        // A fixed count with no waiting for the downloads: the feed and all its icons have to be
        // in place within 30 frames, however long the server takes in real time.
        for (int f = 0; f < 30; ++f) {
            g.frames(1);
            // Refused icons keep a slot with no bytes, so counting the slots would not show how
            // many icons have arrived.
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

// With 300 ms on each of three answers the slow run takes far longer in real time, yet after each
// of the 30 frames it must hold as many links and icons as the quick one.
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
    // gtest evaluates the streamed part only when the check fails, so logs[0] is read only if
    // there is a line.
    EXPECT_TRUE(slow.logs.empty()) << slow.logs[0];
}

TEST(FeedInAHeadlessRun, HostileFeedsAreCutDownWithOneLineEach) {
    std::string manyLinks, manyIcons;
    std::vector<std::string> firstTwelve, twelveIcons = {"/feed.json"};
    // The query makes the thirty icon addresses differ while one answer serves them all. Of 30
    // games the first 12 stay, which gives the 18 left out in the expected line and 13 requests:
    // the feed and 12 icons.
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
    // Each side of an icon has its own limit: 4x600 is only 2400 pixels but is refused for its
    // height, while 512x512 passes. The padding of the large feed is exactly 1048576 bytes, so the
    // JSON around it takes it over. Among the four links, the empty one after the last comma
    // counts as one of the 3 left out, and only "/1" is fetched, the icon at the index of the link
    // that stays.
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
         {"more games feed: too large: over 1048576 bytes"}},
        {"an icon just at the limit",
         "$/feed.json",
         {{"/feed.json", {R"({"g":"https://a.example/1","i":"$/edge.png"})"}},
          {"/edge.png", {SolidPng(512, 512)}}},
         {"https://a.example/1"},
         {SolidPng(512, 512)},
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
         {"more games feed: connection refused: 127.0.0.1 port 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FeedRun run = RunFeed(c.url, c.answers);
        EXPECT_EQ(run.links, c.links);
        EXPECT_EQ(run.icons, c.icons);
        EXPECT_EQ(run.requests, c.requests) << "icons of games left out are not fetched";
        // The count must match exactly, so an extra line fails too; it is an ASSERT because the
        // loop below uses c.logs' indexes on run.logs.
        ASSERT_EQ(run.logs.size(), c.logs.size()) << (run.logs.empty() ? "" : run.logs[0]);
        for (size_t k = 0; k < c.logs.size(); ++k)
            EXPECT_NE(run.logs[k].find(c.logs[k]), std::string::npos) << run.logs[k];
    }
}

// Icons that pass the size check and would still eat memory or time: each
// refused with the placeholder and one line, the next icon still shown.
TEST(FeedInAHeadlessRun, HostileIconsAreRefusedWithinTheirBudget) {
    const std::string ok = SolidPng(8, 8);
    // The exact size of a 64x64 RGBA picture before compression: each of the 64 rows has one
    // filter byte and 64 * 4 bytes of colour, 16448 in all.
    const std::string rgba64(64 * (1 + 64 * 4), '\0');
    // A progressive JPEG of 512x512 and thousands of tiny scans.
    std::string scans =
        JpegBytes({0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x02, 0x00, 0x02, 0x00, 0x01, 0x01, 0x11, 0x00});
    // Each scan takes 11 bytes, so 5000 of them make a file of only some 55 KB; neither its size
    // nor its 512x512 pixels would get it refused.
    for (int k = 0; k < 5000; ++k)
        scans += JpegBytes({0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00});
    scans += JpegBytes({0xFF, 0xD9});
    // A sound header for 8x8 pixels, so that the refusal comes from the segment put after it: that
    // one declares 0xFFF0, or 65520 bytes, and has a single byte left.
    const std::string frame =
        JpegBytes({0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00});
    // The declared length 0x0260 is 608, which is 8 + 200 * 3 and so fits 200 components; it is
    // their number that must be refused.
    std::string manyComponents =
        JpegBytes({0xFF, 0xD8, 0xFF, 0xC2, 0x02, 0x60, 0x08, 0x02, 0x00, 0x02, 0x00, 200});
    for (int k = 0; k < 200; ++k)
        manyComponents += JpegBytes({k, 0x44, 0x00});
    manyComponents += JpegBytes({0xFF, 0xD9});
    std::string hugeChunk = ok;
    // Byte 33 is the end of the header chunk: 8 for the signature and 12 + 13 for the chunk. Only
    // a length and a type go in, with no data behind the 2147483632 bytes they declare.
    hugeChunk.insert(33, Be32(0x7FFFFFF0) + "tEXt");
    // The inflating picture gives 8 MB of zeros where 64x64 pixels take 16448 bytes. The one cut
    // short loses its last 12 bytes, which is the whole closing chunk. "ZZZZ" counts as critical
    // because its first letter is a capital; "iCCP" starts with a small one, so a reader may skip
    // it.
    struct Case {
        const char* what;
        std::string icon;
        const char* says; // empty: shown
    } cases[] = {
        {"a chunk that declares 2 GB", hugeChunk,
         "is refused, a chunk declares 2147483632 bytes, past the end"},
        {"pixel data that inflates past its pixels", Png(64, 64, std::string(8 << 20, '\0')),
         "is refused, its pixel data inflates past what 64x64 pixels take"},
        {"a progressive JPEG of 5000 scans", scans, "is refused, more than 64 scans"},
        {"a JPEG segment past the end", frame + JpegBytes({0xFF, 0xDB, 0xFF, 0xF0, 0x00}),
         "is refused, a segment declares 65520 bytes, past the end of the file"},
        {"a JPEG frame of 200 components", manyComponents,
         "is refused, a frame header that is not one of one to four"},
        {"a PNG cut short", ok.substr(0, ok.size() - 12), "is refused, the file ends before its last chunk"},
        {"a PNG of an unknown critical chunk", Png(64, 64, rgba64, Chunk("ZZZZ", "x")),
         "is refused, an unknown critical chunk"},
        // Chunks that do not draw the icon never reach the decoder, however
        // far they would inflate.
        {"a colour profile that inflates to 64 MB",
         Png(64, 64, rgba64, Chunk("iCCP", std::string("p\0\0", 3) + Deflated(std::string(64 << 20, 'x')))),
         ""},
        {"a plain 64x64 icon", Png(64, 64, rgba64), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FeedRun run = RunFeed(
            "$/feed.json",
            {{"/feed.json", {R"({"g":"https://a.example/1,https://a.example/2","i":"$/icon,$/ok.png"})"}},
             {"/icon", {c.icon}},
             {"/ok.png", {ok}}});
        // Stops here if a slot is missing, because both are indexed below.
        ASSERT_EQ(run.icons.size(), 2u);
        EXPECT_EQ(run.icons[1], ok) << "the next icon is still shown";
        if (*c.says) {
            EXPECT_EQ(run.icons[0], "");
            ASSERT_EQ(run.logs.size(), 1u);
            EXPECT_NE(run.logs[0].find(c.says), std::string::npos) << run.logs[0];
            EXPECT_NE(run.logs[0].find("the game shows a placeholder"), std::string::npos) << run.logs[0];
        } else {
            // The slot keeps the file as it was sent, the colour profile included, even though
            // that chunk is not passed to the decoder.
            EXPECT_EQ(run.icons[0], c.icon);
            EXPECT_TRUE(run.logs.empty()) << run.logs[0];
        }
    }
}

} // namespace
