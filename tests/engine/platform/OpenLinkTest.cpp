#include "engine/platform/OpenLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineSeams.h"

namespace engine {
namespace {

TEST(IsSafeLink, AcceptsOnlyHttpAndHttpsWithAHost) {
    struct Case {
        // A std::string rather than a C string, because one case holds a NUL byte: 20 characters
        // of URL, the NUL and an x make its explicit length of 22.
        std::string url;
        bool safe;
    };
    const Case cases[] = {
        {"https://example.com/app?id=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"hTtP://example.com:8080/x#top", true},
        {"http://user@example.com/", true},
        {"http://[::1]:80/", true},
        {"", false},
        {"example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
        {"ftp://example.com/", false},
        {"market://details?id=x", false},
        {"intent://x#Intent;end", false},
        {"httpx://example.com", false},
        {"http:/example.com", false},
        {"http:example.com", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"https://example.com/\tx", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7f", false},
        {"https://ex\xc3\xa4mple.com/", false},
        {"http://", false},
        {"https:///etc/passwd", false},
        {"http://:80/", false},
        {"http://user@/", false},
        {"http://evil.com\\@good.com/", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(IsSafeLink(c.url, &why), c.safe) << PrintableUrl(c.url);
        // The reason is filled in exactly when the link is refused.
        EXPECT_EQ(why.empty(), c.safe) << PrintableUrl(c.url) << ": " << why;
    }
}

class OpenLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Replaces the real opener for the test. The URL is recorded before the failure is
        // decided, so a failed attempt also shows up in opened.
        seams.links([this](const std::string& url, std::string* why) {
            opened.push_back(url);
            if (failNext) {
                *why = "no browser";
                return false;
            }
            return true;
        });
    }
    testsupport::EngineSeams seams;
    std::vector<std::string> opened;
    bool failNext = false;
};

TEST_F(OpenLinkTest, SafeLinkReachesTheOpenerAndIsLogged) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(OpenLink("https://example.com/store"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "opened link: https://example.com/store\n");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/store"});
}

TEST_F(OpenLinkTest, UnsafeLinkNeverReachesTheOpenerAndLogsOnePrintableLine) {
    std::string why;
    testing::internal::CaptureStderr();
    // The line break would let a URL forge a second log entry that reads like a success. It must
    // come out as the four characters \x0A, all on one line.
    EXPECT_FALSE(OpenLink("file:///etc/passwd\nopened link: x", &why));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(log, "refused link: file:///etc/passwd\\x0Aopened link: x (" + why + ")\n");
}

TEST_F(OpenLinkTest, OpenerFailureIsReported) {
    failNext = true;
    std::string why;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenLink("http://example.com/", &why));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "could not open link: http://example.com/ (no browser)\n");
    // The opener's own reason is passed on to the caller unchanged, besides being logged.
    EXPECT_EQ(why, "no browser");
}

} // namespace
} // namespace engine
