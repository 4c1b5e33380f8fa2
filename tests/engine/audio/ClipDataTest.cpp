// The committed clips in data/clips, as the game and its generator expect them.

#include "engine/audio/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// An upper limit in seconds, itself allowed, and which edge check applies: round the seam for a
// loop, or near silence at both ends for a clip played once.
struct ClipExpectation {
    const char* name;
    double maxSeconds;
    bool loop;
};

// Each name is a file stem in the clips folder. A clip missing from this table is not checked.
const ClipExpectation kClips[] = {
    {"start", 3.0, false},      {"click", 0.2, false},      {"beep", 0.5, false},
    {"go", 1.0, false},         {"crash", 1.5, false},      {"bonus", 1.0, false},
    {"superman", 1.5, false},   {"horn", 1.5, false},       {"thud", 1.0, false},
    {"slowdown", 1.5, false},   {"enemy_move", 1.0, false}, {"gameover", 2.5, false},
    {"checkpoint", 1.5, false}, {"goal", 3.2, false},       {"engine", 1.5, true},
    {"lowfuel", 1.5, true},     {"countup", 1.0, true},
};

TEST(ClipDataTest, EveryClipIsShortMonoAndStartsAndEndsWithoutAClick) {
    for (const auto& c : kClips) {
        const auto path =
            std::filesystem::path(KESTRUN_TEST_DATA_DIR) / "clips" / (std::string(c.name) + ".clip");
        engine::WavData wav;
        std::string error;
        ASSERT_TRUE(engine::readWav(path, wav, error)) << error;
        EXPECT_EQ(wav.sampleRate, 44100) << c.name;
        EXPECT_EQ(wav.channels, 1) << c.name;
        EXPECT_EQ(wav.sourceBits, 16) << c.name;
        // This stops the test rather than noting a failure, because front() and back() below need
        // samples.
        ASSERT_GT(wav.frames(), 1000u) << c.name;
        EXPECT_LE(static_cast<double>(wav.frames()) / wav.sampleRate, c.maxSeconds) << c.name;

        const auto& s = wav.samples;
        // Kept as int, since the absolute value of -32768 and a step of up to 65535 do not fit in
        // 16 bits.
        int peak = 0, maxStep = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(int{s[i]}));
            if (i > 0) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 1]));
        }
        // In whole numbers the peak must lie above 9830 and below 31128.
        EXPECT_GT(peak, 32767 * 3 / 10) << c.name << " is too quiet";
        EXPECT_LT(peak, 32767 * 95 / 100) << c.name << " clips";
        if (c.loop) {
            // Played round, the last sample runs on into the first like any other neighbours.
            EXPECT_LE(std::abs(s.back() - s.front()), maxStep) << c.name;
        } else {
            // 200 is about 0.6% of full scale, so the jump from or to silence stays small.
            EXPECT_LT(std::abs(int{s.front()}), 200) << c.name;
            EXPECT_LT(std::abs(int{s.back()}), 200) << c.name;
        }
    }
}

} // namespace
