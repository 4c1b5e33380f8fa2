// A first launch as a player makes it: a new process, an empty data folder.
// What it writes comes from the values the game ships with, not from any
// reset a test might run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "game/core/ProgressFile.h"

namespace e2e {
namespace {

TEST(FirstLaunch, WritesTheShippedSettingsBeforeTheMenuReadsThem) {
    TempDir dir;
    const fs::path data = dir.path / "data", trace = dir.path / "trace.jsonl";
    GameRun r = RunGame("--headless --frames 3 --trace '" + trace.string() + "'", data);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    // The missing file is written first, then read back by the menu.
    std::vector<std::string> order;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && (j["event"] == "save" || j["event"] == "load"))
            order.push_back(j["event"].get<std::string>() + (j["ok"] == true ? " ok" : " failed"));
    }
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "save ok");
    EXPECT_EQ(order[1], "load ok");

    auto read = game::ReadProgressFile((data / "data.dat").string());
    ASSERT_TRUE(read.ok()) << read.error();
    const game::PlayerData& d = read.value();
    EXPECT_EQ(d.level, 0);       // the first level
    EXPECT_EQ(d.controlType, 0); // touch steering
    EXPECT_EQ(d.highScore, 0);
    EXPECT_EQ(d.audioEnabled, 1); // sound on
    EXPECT_EQ(d.playCounts, 1);   // this launch, counted by the menu and saved on quit
    EXPECT_EQ(d.versionCode, 0);
    EXPECT_EQ(d.gift, std::string());
}

} // namespace
} // namespace e2e
