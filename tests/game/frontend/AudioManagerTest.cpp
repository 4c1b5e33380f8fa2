/*
 * Checks the race's sound in two ways: through the recorded "sound" events and the state of the
 * sources, and through the samples the audio device captured. Tests of the mix note
 * Heard(g).size() before an action, run frames so that the buffer fills, and measure the stretch
 * after that mark. Where a level is expected, it is worked out from the clip's own file and the
 * source's volume, so the numbers follow the game's data.
 */
#include <cmath>
#include <functional>

#include "../player/RaceFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Wav.h"
#include "game/core/RunStats.h"

using engine::AudioClipRef;
using engine::Vec3;

namespace {

// EXPECT is used because ASSERT cannot return from a function that has a result. Dividing by 32768
// maps 16-bit samples to -1 up to just under 1, so 16384 becomes 0.5, the scale of the captured
// mix.
std::vector<float> Clip(const std::string& name) {
    engine::WavData wav;
    std::string error;
    EXPECT_TRUE(engine::readWav(GameDataFolder() / "clips" / (name + ".clip"), wav, error)) << error;
    std::vector<float> out;
    for (auto s : wav.samples)
        out.push_back(static_cast<float>(s) / 32768.0f);
    return out;
}

// Divides by count even where v ends early, so missing samples weigh as silence: two samples of 1
// in a window of 4 give sqrt(2/4), about 0.71. count must not be 0.
double Rms(const std::vector<float>& v, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < v.size(); ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// Gives 0 when from is at or past the end, so callers run frames after taking their mark.
double Peak(const std::vector<float>& v, size_t from) {
    double m = 0;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max(m, static_cast<double>(std::fabs(v[i])));
    return m;
}

// What the race's mix captured so far.
const std::vector<float>& Heard(TestRace& g) {
    return g.engine().audio()->device().captured();
}

// 13230 samples. The tests run at least 20 frames past their mark, which at 60 frames a second is
// 14700 samples, so the window is full.
constexpr size_t kWindow = 44100 * 3 / 10; // 0.3 s

float EffectsVolume(TestRace& g) {
    return g.audio().effectSource->volume;
}

} // namespace

TEST(AudioManager, EachOneShotPlaysOnlyWithItsPlayerItsClipAndSoundOn) {
    using Op = void (AudioManager::*)();
    // One row ties a method to its event name, its clip field and its file, so a method wired to
    // another's clip fails.
    struct Case {
        const char* op;
        Op call;
        AudioClipRef AudioManager::*clip;
        const char* heard; // the clip file the scene gives that field
    } cases[] = {
        {"PlayButton", &AudioManager::PlayButton, &AudioManager::button, "click"},
        {"PlayStartGame", &AudioManager::PlayStartGame, &AudioManager::startGame, "start"},
        {"PlayCount1", &AudioManager::PlayCount1, &AudioManager::count1, "beep"},
        {"PlayCount2", &AudioManager::PlayCount2, &AudioManager::count2, "go"},
        {"PlayExplosion", &AudioManager::PlayExplosion, &AudioManager::explosion, "crash"},
        {"PlayPetrol", &AudioManager::PlayPetrol, &AudioManager::getPetrol, "bonus"},
        {"PlaySuperMan", &AudioManager::PlaySuperMan, &AudioManager::superMan, "superman"},
        {"PlayTruck", &AudioManager::PlayTruck, &AudioManager::truck, "horn"},
        {"PlayImpact", &AudioManager::PlayImpact, &AudioManager::impact, "thud"},
        {"PlaySlowSpeed", &AudioManager::PlaySlowSpeed, &AudioManager::slowSpeed, "slowdown"},
        {"PlayEnemyMove", &AudioManager::PlayEnemyMove, &AudioManager::enemyMove, "enemy_move"},
        {"PlayGameOver", &AudioManager::PlayGameOver, &AudioManager::gameOver, "gameover"},
        {"PlayCheckPoint", &AudioManager::PlayCheckPoint, &AudioManager::checkPoint, "checkpoint"},
        {"PlayGoal", &AudioManager::PlayGoal, &AudioManager::goal, "goal"},
    };
    for (auto& c : cases) {
        TestRace on;
        AudioManager& a = on.audio();
        EXPECT_TRUE((a.*c.clip)) << c.op << " has its clip in the scene";
        (a.*c.call)();
        EXPECT_EQ(on.sounds(c.op), 1) << c.op;
        auto lines = on.eventsNamed("sound");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back()["clip"], c.heard) << c.op << " plays its own clip";

        // A scene without the player is refused at its load; one lost later is a fault.
        auto effects = a.effectSource;
        a.effectSource = nullptr;
        EXPECT_THROW((a.*c.call)(), std::logic_error) << c.op << " without its player";
        a.effectSource = effects;

        // Made last, because the sound setting is a static that both races share.
        TestRace off({.audioEnabled = 0});
        (off.audio().*c.call)();
        EXPECT_EQ(off.sounds(c.op), 0) << c.op << " with sound off";
    }
}

TEST(AudioManager, TheSwitchReadsOnlyOneAsOnAndClicksWhenItTurnsSoundOn) {
    // The setting goes 2, 1, 0: the switch asks only whether it is 1, so the odd 2 counts as off
    // and turns on.
    TestRace g({.audioEnabled = 2});
    EXPECT_FALSE(g.audio().AudioEnabled());
    g.audio().ChangeAudioState();
    EXPECT_TRUE(g.audio().AudioEnabled());
    EXPECT_EQ(SaveManager::audioEnabled, 1);
    EXPECT_EQ(g.sounds("PlayButton"), 1);
    g.audio().ChangeAudioState();
    EXPECT_FALSE(g.audio().AudioEnabled());
    EXPECT_EQ(SaveManager::audioEnabled, 0);
    EXPECT_EQ(g.sounds("PlayButton", false), 1) << "switching off is silent";
}

TEST(AudioManager, LoopsStartOnlyWhenStoppedAndStopOnlyWhenPlayingAndTheEndSoundsStopTheWarning) {
    TestRace g;
    AudioManager& a = g.audio();
    // Nine of the ten calls ask for loops already playing; a restart would record more than one
    // start.
    for (int i = 0; i < 10; ++i) {
        a.PlayLowPetrol();
        a.PlayBonusTimeRedundant();
        g.frames(1);
    }
    EXPECT_EQ(g.sounds("PlayLowPetrol"), 1);
    EXPECT_EQ(g.sounds("PlayBonusTimeRedundant"), 1);
    EXPECT_TRUE(a.lowPetrolSource->isPlaying());
    a.StopBonusTimeRedundant();
    a.StopBonusTimeRedundant();
    EXPECT_EQ(g.sounds("StopBonusTimeRedundant"), 1);
    EXPECT_FALSE(a.bonusTimeRedundantSource->isPlaying());

    using Op = void (AudioManager::*)();
    for (Op end : {&AudioManager::PlayGameOver, &AudioManager::PlayCheckPoint, &AudioManager::PlayGoal}) {
        // The end sound of the round before stopped the warning, so it is started again each time.
        a.PlayLowPetrol();
        ASSERT_TRUE(a.lowPetrolSource->isPlaying());
        (a.*end)();
        EXPECT_FALSE(a.lowPetrolSource->isPlaying());
    }
    // Also when the end sound itself cannot play.
    a.PlayLowPetrol();
    a.gameOver = {};
    a.PlayGameOver();
    EXPECT_FALSE(a.lowPetrolSource->isPlaying());
}

TEST(AudioMix, AFuelCanPlaysTheChimeOncePerCallInTheSameFrameOverlapping) {
    TestRace g({.sound = true});
    const std::vector<float> chime = Clip("bonus");
    // The level of one chime as the mix should carry it. The check below keeps the divisions that
    // follow away from zero.
    const double single = EffectsVolume(g) * Rms(chime, 0, kWindow);
    ASSERT_GT(single, 0.01);

    // Twice in one frame, straight: twice as loud, not cut or restarted.
    g.frames(10);
    size_t at = Heard(g).size();
    g.audio().PlayPetrol();
    g.audio().PlayPetrol();
    g.frames(20);
    // Two equal waves in step add sample by sample, so the level is 2.0 times one chime; a restart
    // or a dropped call would give about 1.0.
    EXPECT_NEAR(Rms(Heard(g), at, kWindow) / single, 2.0, 0.05);
    g.frames(30);

    // Picked up on the road, over a stopped engine: as loud as the calls of that frame.
    g.toFullSpeed();
    // With the engine stopped, it adds nothing to the window measured below.
    g.audio().StopEngine();
    g.frames(5);
    g.place("petrol", g.carPos());
    size_t frameStart = 0;
    // Stops in the frame of the pickup, leaving frameStart at the first sample of that frame;
    // after 12 frames without one the assert below fails.
    for (int i = 0; i < 12 && RunStats::pickups == 0; ++i) {
        frameStart = Heard(g).size();
        g.frames(1);
    }
    ASSERT_EQ(RunStats::pickups, 1);
    // One pickup may play the chime more than once, so the expected level comes from the recorded
    // calls: two calls mean 2.0, give or take 0.1.
    int calls = 0;
    for (auto& e : g.eventsNamed("sound"))
        if (e["op"] == "PlayPetrol" && e["played"] == true && e["f"] == g.frame()) ++calls;
    ASSERT_GE(calls, 1);
    g.frames(20);
    EXPECT_NEAR(Rms(Heard(g), frameStart, kWindow) / single, calls, 0.05 * calls);
}

// Sounds that pile up in one frame stay under full scale in the mix a sound
// file records, as the device's own output limiter keeps them for a player.
TEST(AudioMix, SoundsPilingUpInOneFrameStayUnderFullScale) {
    TestRace g({.sound = true});
    g.toFullSpeed();
    g.frames(10);
    for (int chimes : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << chimes << " chimes");
        size_t at = Heard(g).size();
        for (int i = 0; i < chimes; ++i)
            g.audio().PlayPetrol();
        g.audio().PlayExplosion();
        g.frames(40);
        float peak = 0;
        for (size_t i = at; i < Heard(g).size(); ++i)
            peak = std::max(peak, std::fabs(Heard(g)[i]));
        EXPECT_LE(peak, 0.985f);
        EXPECT_GT(peak, 0.3f) << "heard at all";
    }
}

TEST(AudioMix, AnEnemyManoeuvreSoundsAtAThirdOfTheOthers) {
    TestRace g({.sound = true});
    g.frames(10);
    size_t at = Heard(g).size();
    g.audio().PlayEnemyMove();
    g.frames(20);
    const std::vector<float> clip = Clip("enemy_move");
    // The clip at the full effects volume would give 1.0; the call plays it at 0.35 of that, and
    // 0.33 to 0.37 passes.
    EXPECT_NEAR(Rms(Heard(g), at, kWindow) / (EffectsVolume(g) * Rms(clip, 0, kWindow)), 0.35, 0.02);
}

TEST(AudioMix, TheLowFuelWarningStartsOnceAndPlaysOnWithoutRestarting) {
    TestRace g({.sound = true});
    g.frames(10);
    const std::vector<float> loop = Clip("lowfuel");
    const float volume = g.audio().lowPetrolSource->volume;
    size_t start = Heard(g).size();
    g.audio().PlayLowPetrol();
    // As the fuel read-out does, once per fuel unit.
    for (int i = 0; i < 3; ++i) {
        // 51 frames are 0.85 s, the time one fuel unit lasts.
        g.frames(51);
        g.audio().PlayLowPetrol();
    }
    size_t last = Heard(g).size();
    g.frames(30);
    const auto& heard = Heard(g);
    double worst = 0;
    // Compares each sample with the place the loop should have reached: if the loop has n samples,
    // the one at start + n + 10 must be its sample 10 again. A restart at a later call would shift
    // this. The 30 frames give 22050 samples, so 20000 stay in range.
    for (size_t i = last; i < last + 20000; ++i)
        worst = std::max(worst,
                         static_cast<double>(std::fabs(heard[i] - volume * loop[(i - start) % loop.size()])));
    EXPECT_LT(worst, 2e-3) << "the loop runs on from its first start";
    EXPECT_EQ(g.sounds("PlayLowPetrol"), 1);
}

TEST(AudioMix, WithSoundOffNothingOfTheRaceIsHeard) {
    TestRace g({.firstPlay = true, .audioEnabled = 0, .sound = true});
    g.frames(kFullIntroRampFrame + 200 - g.frame());
    g.place("petrol", g.carPos());
    g.frames(10);
    g.place("wall", g.carPos());
    g.frames(200);
    g.audio().PlayLowPetrol();
    g.audio().PlayBonusTimeRedundant();
    g.audio().EnableAllAudio();
    g.frames(30);
    // Silence proves nothing unless things happened that would have sounded, so at least two
    // crashes or pickups are required.
    ASSERT_GE(RunStats::crashes + RunStats::pickups, 2);
    EXPECT_EQ(Peak(Heard(g), 0), 0);
    for (auto& e : g.eventsNamed("sound"))
        EXPECT_EQ(e["played"], false) << e.dump();
}

TEST(AudioMix, PauseSilencesEverythingAndResumeBringsBackOnlyTheEngineWhileRacingAndNotWrecked) {
    TestRace g({.sound = true});
    g.toFullSpeed();
    AudioManager& a = g.audio();
    a.PlayLowPetrol();
    a.PlayBonusTimeRedundant();
    a.PlayExplosion(); // a long one-shot, still sounding at the pause
    g.frames(5);
    // The last 500 samples, about 11 ms: the race must be audible just before the pause.
    ASSERT_GT(Peak(Heard(g), Heard(g).size() - 500), 0.01);

    a.DisableAllAudio();
    g.frames(1);
    size_t quiet = Heard(g).size();
    g.frames(30);
    EXPECT_EQ(Peak(Heard(g), quiet), 0);
    for (auto* s : {&a.engineSource, &a.lowPetrolSource, &a.bonusTimeRedundantSource})
        EXPECT_FALSE((*s)->isPlaying());

    a.EnableAllAudio();
    EXPECT_TRUE(a.engineSource->isPlaying());
    EXPECT_FALSE(a.lowPetrolSource->isPlaying());
    EXPECT_FALSE(a.bonusTimeRedundantSource->isPlaying());
    size_t resumed = Heard(g).size();
    g.frames(10);
    EXPECT_GT(Peak(Heard(g), resumed), 0.01);
}

TEST(AudioManager, ResumeKeepsTheEngineSilentWhenWreckedNotRacingOrSoundOff) {
    struct Case {
        const char* what;
        std::function<void(TestRace&)> setUp;
        bool engine;
        int audioEnabled = 1;
    } cases[] = {
        {"racing", [](TestRace& g) { g.toFullSpeed(); }, true},
        {"before the start", [](TestRace& g) { g.frames(30); }, false},
        {"wrecked",
         [](TestRace& g) {
             g.toFullSpeed();
             g.place("wall", g.carPos());
             ASSERT_TRUE(g.untilContact([&] { return g.car().GetExplosionState(); }));
         },
         false},
        {"after the game over",
         [](TestRace& g) {
             g.toFullSpeed();
             // Fuel is clamped to 0..100, so -100 empties the tank from any level, which ends the
             // race.
             g.race().UpdateFuelTime(-100);
             ASSERT_TRUE(g.until([&] { return !g.race().GetGameState(); }, 3));
         },
         false},
        {"sound switched off in the pause panel",
         [](TestRace& g) {
             g.toFullSpeed();
             g.audio().ChangeAudioState();
         },
         false},
        {"sound switched on in the pause panel",
         [](TestRace& g) {
             // This race starts with sound off, so the same switch turns it on here.
             g.toFullSpeed();
             g.audio().ChangeAudioState();
         },
         true, 0},
    };
    for (auto& c : cases) {
        TestRace g({.audioEnabled = c.audioEnabled});
        c.setUp(g);
        g.audio().DisableAllAudio();
        g.frames(2);
        g.audio().EnableAllAudio();
        EXPECT_EQ(g.audio().engineSource->isPlaying(), c.engine) << c.what;
        // The event is counted only when the resume starts the engine, hence 0 in the silent
        // cases.
        EXPECT_EQ(g.sounds("EnableAllAudio"), c.engine ? 1 : 0) << c.what;
    }
}

// The pause panel as a player hears it, through its own buttons: the button's
// click and the sound icon's as it opens, and the race falls silent; the
// sound switch clicks only when it turns sound on, once for the switch and
// once for the icon; Resume clicks and brings the engine back.
TEST(AudioMix, ThePausePanelsButtonsSoundAsAPlayerHearsThem) {
    TestRace g({.sound = true});
    g.toFullSpeed();
    AudioManager& a = g.audio();
    ASSERT_TRUE(a.engineSource->isPlaying());
    // A running total: 2 after the pause, still 2 after switching off, 4 after switching on, 5
    // after the resume.
    auto clicks = [&] { return g.sounds("PlayButton"); };

    ASSERT_TRUE(g.click("PauseButton"));
    EXPECT_EQ(clicks(), 2);
    EXPECT_FALSE(a.engineSource->isPlaying());
    ASSERT_TRUE(g.click("AudioButton"));
    EXPECT_EQ(clicks(), 2) << "switching off is silent";
    ASSERT_TRUE(g.click("AudioButton"));
    EXPECT_EQ(clicks(), 4) << "switching on clicks twice";
    // Half a second in which the engine could start by mistake: sound is on again, but the pause
    // still holds.
    g.frames(30);
    EXPECT_FALSE(a.engineSource->isPlaying()) << "still paused";

    ASSERT_TRUE(g.click("ResumeButton"));
    EXPECT_EQ(clicks(), 5);
    EXPECT_TRUE(a.engineSource->isPlaying());
    const size_t resumed = Heard(g).size();
    g.frames(10);
    EXPECT_GT(Peak(Heard(g), resumed), 0.01) << "the engine is heard again";
}
