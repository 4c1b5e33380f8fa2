#include <map>

#include "RaceFixture.h"
#include "tests/support/Printers.h"

using engine::Json;

namespace {

// Frame by frame from the scene's start to the ramp: the car's visibility,
// the traffic speed, and the frames at which each sound played.
struct StartRecord {
    std::map<long long, bool> shown;
    std::map<long long, float> enemySpeed;
    std::map<std::string, std::vector<long long>> soundFrames;
};

StartRecord RecordStart(TestRace& g, long long untilFrame) {
    StartRecord r;
    while (g.frame() < untilFrame) {
        g.frames(1);
        r.shown[g.frame()] = g.carShown();
        r.enemySpeed[g.frame()] = SaveManager::enemySpeed;
    }
    for (auto& e : g.events)
        if (e["event"] == "sound" && e["played"] == true && e["op"] != "UpdateEngine" &&
            e["op"] != "StopLowPetrol")
            r.soundFrames[e["op"].get<std::string>()].push_back(e["f"].get<long long>());
    return r;
}

} // namespace

TEST(PlayerStart, TheFirstRaceAfterTheMenuPlaysTheJingleThreeBeepsWithBlinkingAndTheGoSignal) {
    TestRace g({.firstPlay = true});
    StartRecord r = RecordStart(g, kFullIntroRampFrame + 1);

    // 0.5 s after the race starts the jingle, 4 s later the first beep, then a beep a second.
    EXPECT_EQ(r.soundFrames["PlayStartGame"], (std::vector<long long>{180}));
    EXPECT_EQ(r.soundFrames["PlayCount1"], (std::vector<long long>{420, 480, 540}));
    EXPECT_EQ(r.soundFrames["PlayCount2"], (std::vector<long long>{600}));
    EXPECT_EQ(r.soundFrames["PlayEngine"], (std::vector<long long>{kFullIntroRampFrame}));
    EXPECT_FALSE(SaveManager::firstPlay);

    // Hidden for a quarter second every half second between the first beep and the go.
    for (auto [f, shown] : r.shown) {
        bool hidden = f >= 435 && f < 600 && ((f - 435) / 15) % 2 == 0;
        ASSERT_EQ(shown, !hidden) << "frame " << f;
    }
    // The traffic starts with the go signal, 1.2 s before the car and the fuel timer.
    EXPECT_EQ(r.enemySpeed.at(599), 0);
    EXPECT_EQ(r.enemySpeed.at(600), 12);
    auto fuel = g.eventsNamed("fuel");
    ASSERT_FALSE(fuel.empty());
    EXPECT_EQ(fuel.front()["f"], kFullIntroRampFrame);
    EXPECT_EQ(fuel.front()["value"], 99);
}

TEST(PlayerStart, ANextCourseStartsAfterOnePointTwoSecondsWithoutBeepsOrBlinking) {
    TestRace g({.firstPlay = false});
    StartRecord r = RecordStart(g, kShortRampFrame + 1);

    EXPECT_EQ(r.soundFrames.count("PlayStartGame"), 0u);
    EXPECT_EQ(r.soundFrames.count("PlayCount1"), 0u);
    EXPECT_EQ(r.soundFrames.count("PlayCount2"), 0u);
    EXPECT_EQ(r.soundFrames["PlayEngine"], (std::vector<long long>{kShortRampFrame}));
    for (auto [f, shown] : r.shown)
        ASSERT_TRUE(shown) << "frame " << f;
    EXPECT_EQ(r.enemySpeed.at(kRaceStartFrame - 1), 0);
    EXPECT_EQ(r.enemySpeed.at(kRaceStartFrame), 12);
    auto fuel = g.eventsNamed("fuel");
    ASSERT_FALSE(fuel.empty());
    EXPECT_EQ(fuel.front()["f"], kShortRampFrame);
}

TEST(PlayerStart, TheCarStandsAtItsCoursesStartPosition) {
    for (int course : {0, 3}) {
        HeadlessGame g(HeadlessGameOptions{.scene = -1});
        SaveManager::courseIndex = course;
        g.world().assets().addTemplate("race_player", [&] {
            Json t = engine::AssetStore::ReadJsonFile(GameDataFolder() / "templates" / "race_player.json");
            auto& pm = t["components"][2];
            pm["startPositionArray"] = Json::array({{-1, 2, 0}, {-0.5, 2, 0}, {0.5, 2, 0}, {1, 2, 0}});
            return t;
        }());
        g.loadScene(1);
        EXPECT_EQ(PlayerManager::Instance->transform().position().x, course == 0 ? -1.0f : 1.0f);
    }
}

TEST(PlayerSpeed, TheStartRampRisesLinearlyToFullSpeedInTwoAndAHalfSecondsWithThePitch) {
    TestRace g;
    g.frames(kShortRampFrame - 1 - g.frame());
    EXPECT_EQ(g.car().GetSpeed(), 0);
    std::vector<float> speeds;
    for (int i = 0; i < 160; ++i) {
        g.frames(1);
        speeds.push_back(g.car().GetSpeed());
    }
    // The first step already counts its frame.
    for (int k : {0, 37, 74, 148})
        EXPECT_NEAR(speeds[static_cast<size_t>(k)], 16.5f * static_cast<float>(k + 1) / 150, 1e-3) << k;
    EXPECT_EQ(speeds[150], 16.5f);
    EXPECT_EQ(speeds.back(), 16.5f);

    // Every speed change sets the engine's pitch: 0.8 standing, 1.2 at full speed.
    std::vector<float> pitches;
    for (auto& e : g.eventsNamed("sound"))
        if (e["op"] == "UpdateEngine") pitches.push_back(e["pitch"].get<float>());
    ASSERT_GE(pitches.size(), 150u);
    EXPECT_NEAR(pitches.front(), 0.8f + 0.4f / 150, 1e-4);
    EXPECT_NEAR(pitches[74], 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(pitches.back(), 1.2f);
}
