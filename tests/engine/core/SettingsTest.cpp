// A user's settings file is read with limits: anything too large, too deep or
// not a file is named in the message and the defaults stay.
#include "engine/core/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

struct SettingsTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrun-settings-" + std::to_string(std::random_device{}()));
    fs::path defaults = dir / "defaults.json", user = dir / "settings.json";
    void SetUp() override {
        fs::create_directories(dir);
        std::ofstream(defaults) << R"({"urlServer": "", "storeLink": "https://store.example/k"})";
    }
    void TearDown() override { fs::remove_all(dir); }
};

// An object `levels` deep in all, holding the store link at the bottom.
std::string Nested(int levels) {
    std::string text = R"({"storeLink": )";
    for (int k = 2; k < levels; ++k)
        text += "[";
    text += levels > 1 ? R"({"x": 1})" : "";
    for (int k = 2; k < levels; ++k)
        text += "]";
    return text + "}";
}

// A user's store link padded to exactly `bytes` bytes.
std::string OfSize(size_t bytes) {
    const std::string head = R"({"storeLink": "https://user.example/k", "pad": ")", tail = R"("})";
    return head + std::string(bytes - head.size() - tail.size(), ' ') + tail;
}

TEST_F(SettingsTest, UserFilesPastTheLimitsAreNamedAndTheDefaultsKept) {
    struct Case {
        const char* what;
        std::string text;
        bool fifo;
        const char* problem; // empty: the file is taken
    };
    const Case cases[] = {
        {"64 levels", Nested(64), false, ""},
        {"65 levels", Nested(65), false, "nested deeper than 64 levels"},
        {"exactly 1 MiB", OfSize(1 << 20), false, ""},
        {"a byte over 1 MiB", OfSize((1 << 20) + 1), false, "larger than 1 MiB"},
        {"a FIFO", "", true, "cannot open the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(user);
        if (c.fifo) {
            ASSERT_EQ(mkfifo(user.c_str(), 0644), 0);
        } else {
            std::ofstream(user, std::ios::binary) << c.text;
        }
        engine::Settings s;
        alarm(20); // a read that hangs fails the test instead of the suite
        const std::string problems = s.load(defaults, user);
        alarm(0);
        if (*c.problem == '\0') {
            EXPECT_EQ(problems, "");
            EXPECT_NE(s.getString("storeLink", "?"), "https://store.example/k") << "the user's file is taken";
        } else {
            EXPECT_NE(problems.find("settings: " + user.string() + ": " + c.problem), std::string::npos)
                << problems;
            EXPECT_EQ(s.getString("storeLink"), "https://store.example/k");
        }
    }
}

} // namespace
