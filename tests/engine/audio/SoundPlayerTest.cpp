/*
 * Plays known signals through a loopback device and measures the captured mix to check pitch,
 * gain, looping, pausing, voice limits and the output limiter. A cosine shows frequency and
 * clicks, while a steady level shows gain through its mean. Time moves only as far as render is
 * told in the loopback and silent tests, so sample positions can be worked out exactly. The last
 * test needs a real output device, whose mixer runs on its own clock, and therefore waits for
 * sounds to end.
 */
#include "engine/audio/SoundPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

#include "Signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numbers>
#include <thread>

#include "tests/support/TempFolder.h"

namespace {

using engine::AudioClip;
using engine::AudioDevice;
using engine::SoundPlayer;

constexpr int kRate = 44100;
constexpr float kAmp = 0.4f; // two at once stay under the output limit

class SoundPlayerTest : public ::testing::Test {
  protected:
    // Declared before the clips because members are initialised in order of declaration and both
    // clips are made from this device.
    AudioDevice device = AudioDevice::openLoopback({.sampleRate = kRate, .channels = 1});
    // 441 Hz is exactly 100 samples a period; 44 periods make a loop without a seam. Starting half way
    // between peak and zero, a sample lost or added at the loop point is a step no clean tone makes.
    static constexpr double kStartPhase = std::numbers::pi / 4;
    std::shared_ptr<AudioClip> tone =
        AudioClip::fromSamples(device, sig::cosine(441, 4400, kAmp, kStartPhase), kRate);
    // A steady level: its mean is the gain it was played at, even under a tone of whole periods.
    std::shared_ptr<AudioClip> level = AudioClip::fromSamples(device, std::vector<float>(4410, kAmp), kRate);

    // Renders like the game loop does, one 1/60 s frame at a time, and returns what was heard.
    std::vector<float> frames(int count) {
        // Dropping older capture makes index 0 of the result the first sample of this call. One
        // frame is 44100 / 60 = 735 samples, so frames(3) returns 2205.
        device.clearCaptured();
        for (int i = 0; i < count; ++i)
            device.render(1.0 / 60.0);
        return device.takeCaptured();
    }
};

TEST_F(SoundPlayerTest, LoopFollowsPitchSeamlesslyAndStopsToSilence) {
    ASSERT_EQ(device.mode(), AudioDevice::Mode::Loopback);
    SoundPlayer engineSound(device);
    engineSound.setClip(tone);
    engineSound.setLoop(true);
    engineSound.play();

    // 30 frames are 22050 samples, and the clip's 4400 go into that five times.
    const auto atOne = frames(30); // 5 loop points
    EXPECT_NEAR(sig::crossingsHz(atOne), 441.0, 3.0);
    EXPECT_NEAR(sig::rms(atOne), kAmp / std::numbers::sqrt2, 0.01);
    // A cosine changes by at most 2 pi x amplitude x Hz / rate per sample, here about 0.025 at 441
    // Hz. The checks allow 5% more, so a click at a seam would stand out.
    const double slope = 2.0 * std::numbers::pi * kAmp / kRate; // per Hz: the steepest step of a clean tone
    EXPECT_LT(sig::maxStep(atOne), slope * 441.0 * 1.05);

    engineSound.setPitch(1.2f);
    const auto atHigh = frames(30);
    EXPECT_TRUE(engineSound.isPlaying());
    // 441 Hz at pitch 1.2 is 529.2 Hz. The first 735 samples are left out so that the change
    // itself does not enter the measurement.
    EXPECT_NEAR(sig::crossingsHz(sig::part(atHigh, kRate / 60)), 529.2, 3.0);
    // No restart and no click at the change or at the loop points, and no gap: every 10 ms carries the tone.
    EXPECT_LT(sig::maxStep(atHigh), slope * 529.2 * 1.05);
    // A 10 ms window holds about 5.3 periods, not a whole number, so its level wavers a little and
    // the tolerance is wider than above.
    for (std::size_t at = 0; at + 441 <= atHigh.size(); at += 441)
        ASSERT_NEAR(sig::rms(sig::part(atHigh, at, 441)), kAmp / std::numbers::sqrt2, 0.02) << at;
    EXPECT_GT(std::fabs(atHigh.front() - atOne.back()), 0.0f) << "the tone went on across the change";
    // Across the two captures the tone may move by no more than one clean step; a restart at the
    // clip's first sample could jump further.
    EXPECT_LT(std::fabs(atHigh.front() - atOne.back()), slope * 529.2);

    engineSound.stop();
    EXPECT_FALSE(engineSound.isPlaying());
    const auto after = frames(6);
    // The first 220 samples, 5 ms, are left for the sound to fade out. After that the output must
    // be exactly zero.
    EXPECT_EQ(sig::peak(sig::part(after, kRate / 200)), 0.0);
}

TEST_F(SoundPlayerTest, PlayRestartsFromTheStartAndAClipEndsByItself) {
    SoundPlayer player(device);
    player.setClip(tone); // 4400 frames, about 0.1 s
    player.play();
    // 2205 of the 4400 samples have played, so the second play() comes in the middle of the clip.
    frames(3);
    player.play();
    const auto heard = frames(12);
    // The tone starts at 0.4 x cos(pi / 4), about 0.283, which tells a restart from a
    // continuation.
    EXPECT_NEAR(heard.front(), kAmp * std::cos(kStartPhase), 1e-3)
        << "the clip starts again at its first sample";
    EXPECT_FALSE(player.isPlaying());
    EXPECT_GT(sig::peak(sig::part(heard, 0, 4000)), kAmp - 0.01);
    // The clip ends at sample 4400; starting at 4500 leaves 100 samples of margin before silence
    // is required.
    EXPECT_EQ(sig::peak(sig::part(heard, 4500)), 0.0);
}

TEST_F(SoundPlayerTest, OneShotsMixOverTheLoopAtVolumeTimesScale) {
    SoundPlayer effects(device);
    effects.setClip(tone);
    effects.setLoop(true);
    effects.setVolume(0.8f);
    effects.play();
    frames(2);

    struct Case {
        float scale;
        int shots;
    };
    for (const Case c : {Case{1.0f, 1}, Case{0.35f, 1}, Case{1.0f, 2}}) {
        for (int i = 0; i < c.shots; ++i)
            effects.playOneShot(level, c.scale);
        const auto heard = frames(3); // 0.05 s, well inside the 0.1 s one-shot
        // 2000 samples are 20 whole periods of the loop, so its mean cancels out and what remains
        // is the one-shots' level.
        const auto wholePeriods = sig::part(heard, 0, 2000);
        // Player volume, clip level, scale and number of shots multiply: 0.8 x 0.4 x 0.35 is 0.112
        // for the quiet shot, and two full ones give 0.64.
        EXPECT_NEAR(sig::mean(wholePeriods), 0.8 * kAmp * c.scale * c.shots, 2e-3)
            << c.scale << " x" << c.shots;
        EXPECT_TRUE(effects.isPlaying());
        EXPECT_EQ(effects.clip(), tone) << "a one-shot leaves the player's own clip alone";
        // Together with the three frames above this is 6615 samples, past the one-shots' 4410, so
        // the next case starts with the loop alone.
        frames(6); // let the one-shots end
        EXPECT_EQ(effects.oneShotsPlaying(), 0u);
    }
    const auto loopAlone = frames(3);
    EXPECT_NEAR(sig::mean(sig::part(loopAlone, 0, 2000)), 0.0, 2e-3);
    EXPECT_NEAR(sig::rms(loopAlone), 0.8 * kAmp / std::numbers::sqrt2, 0.01);
}

TEST_F(SoundPlayerTest, OneShotsFollowThePlayersPitchAndVolumeAndStopCutsThem) {
    SoundPlayer effects(device);
    effects.setPitch(1.2f);
    effects.playOneShot(tone);
    EXPECT_FALSE(effects.isPlaying()) << "one-shots are not the player's own clip";
    EXPECT_EQ(effects.oneShotsPlaying(), 1u);
    EXPECT_NEAR(sig::crossingsHz(frames(2)), 529.2, 5.0);
    effects.setPitch(0.8f); // also while it sounds
    // The pitch now gives 441 x 0.8 = 352.8 Hz. The first 100 samples are skipped, as they lie
    // next to the change.
    EXPECT_NEAR(sig::crossingsHz(sig::part(frames(3), 100)), 352.8, 5.0);
    effects.stop();
    EXPECT_EQ(effects.oneShotsPlaying(), 0u);
    EXPECT_EQ(sig::peak(sig::part(frames(3), kRate / 200)), 0.0);

    effects.setPitch(1.0f);
    effects.playOneShot(level);
    // The sound must be under way at the old volume, or the next frame would have no glide to get
    // through. All three frames use 2205 of the 4410 samples, so it is still sounding when
    // measured.
    frames(1);
    effects.setVolume(0.5f);
    frames(1); // the mixer glides to a new gain instead of stepping
    EXPECT_NEAR(sig::mean(frames(1)), 0.5 * kAmp, 2e-3);
}

TEST_F(SoundPlayerTest, MoreOneShotsThanVoicesCutTheOldest) {
    // The second argument limits this player to two one-shot voices, so the third shot has to take
    // one over.
    SoundPlayer effects(device, 2);
    for (int i = 0; i < 3; ++i)
        effects.playOneShot(level);
    EXPECT_EQ(effects.oneShotsPlaying(), 2u);
    // Two voices at 0.4 add up to 0.8; a third still sounding would push the sum higher.
    EXPECT_NEAR(sig::mean(sig::part(frames(2), 100)), 2 * kAmp, 2e-3);
}

TEST_F(SoundPlayerTest, PauseAllHoldsEverySoundWhereItWas) {
    SoundPlayer loop(device), effects(device);
    loop.setClip(tone);
    loop.setLoop(true);
    loop.play();
    effects.playOneShot(level); // 0.1 s
    // Half of the one-shot's 4410 samples are gone when the pause comes.
    frames(3);
    device.pauseAll();
    EXPECT_TRUE(loop.isPlaying()) << "held, not stopped, so callers do not restart it";
    // 12 frames are 0.2 s, longer than the 0.05 s the one-shot has left. It would be over by now
    // if the pause did not hold its position.
    EXPECT_EQ(sig::peak(sig::part(frames(12), kRate / 200)), 0.0);
    device.resumeAll();
    // 1400 samples are 14 whole periods of the loop, which cancels out from whatever phase it
    // resumes at.
    EXPECT_NEAR(sig::mean(sig::part(frames(2), 0, 1400)), kAmp, 2e-3) << "the one-shot goes on";
    // Four frames since the resume make 2940 samples, more than the 2205 that were left.
    frames(2);
    EXPECT_EQ(effects.oneShotsPlaying(), 0u) << "and ends after its remaining 0.05 s";
    EXPECT_TRUE(loop.isPlaying());
}

// A mix that sums past full scale is held under it, then heard as before.
TEST_F(SoundPlayerTest, ALoudPileUpIsLimitedAndTheMixRecoversAfterIt) {
    // The burst player gets eight voices, so none of its four shots is cut and the sum really
    // reaches 5 x 0.4 = 2.0.
    SoundPlayer steady(device), burst(device, 8);
    steady.setClip(level);
    steady.setLoop(true);
    steady.play();
    // Measured rather than calculated, so the mix afterwards is compared with what this same
    // device gave before the burst.
    const double before = sig::mean(frames(3));
    for (int i = 0; i < 4; ++i)
        burst.playOneShot(level);
    const auto loud = frames(3);
    EXPECT_LE(sig::peak(loud), engine::PeakLimiter::kCeiling + 1e-6);
    EXPECT_GT(sig::peak(loud), engine::PeakLimiter::kCeiling - 0.01) << "held at the ceiling, not muted";
    // The burst lasts 0.1 s; the rest of this second is for the limiter's gain to return fully, as
    // the tolerance below is only 1e-7.
    frames(60); // the burst ends; the gain comes back
    EXPECT_EQ(burst.oneShotsPlaying(), 0u);
    const auto after = frames(3);
    EXPECT_NEAR(sig::mean(after), before, 1e-7);
}

TEST(AudioDeviceTest, RenderMixesExactlyTheFramesDue) {
    struct Case {
        int rate;
        int channels;
        double frameSeconds;
        int count;
        std::size_t frames;
    };
    // Some frame times do not give whole sample counts: 48000 / 144 is 333.3 and 22050 x 0.013 is
    // 286.65. The remainder has to carry over from call to call, or 1000 calls would not add up to
    // 286650.
    for (const Case c : {Case{44100, 1, 1.0 / 60.0, 60, 44100}, Case{44100, 2, 1.0 / 60.0, 7, 5145},
                         Case{48000, 1, 1.0 / 144.0, 144, 48000}, Case{22050, 2, 0.013, 1000, 286650}}) {
        auto device = AudioDevice::openLoopback({.sampleRate = c.rate, .channels = c.channels});
        std::size_t total = 0;
        for (int i = 0; i < c.count; ++i)
            total += device.render(c.frameSeconds);
        EXPECT_EQ(total, c.frames) << c.rate << " Hz";
        EXPECT_EQ(device.framesRendered(), c.frames);
        // The capture counts samples, not frames, so stereo holds twice as many.
        EXPECT_EQ(device.captured().size(), c.frames * static_cast<std::size_t>(c.channels));
    }
}

TEST(AudioDeviceTest, WavOutputHoldsWhatWasMixed) {
    for (const auto type : {engine::SampleType::Int16, engine::SampleType::Float32}) {
        auto device = AudioDevice::openLoopback({.sampleRate = kRate, .channels = 2, .sample = type});
        auto clip = AudioClip::fromSamples(device, sig::cosine(441, 4400, kAmp), kRate);
        SoundPlayer player(device);
        player.setClip(clip);
        player.play();
        testsupport::TempFolder dir;
        const auto path = dir / "out.wav";
        ASSERT_TRUE(device.startWavOutput(path));
        device.render(0.05);
        device.render(0.05);
        // The output is stopped before the file is read, so that it is complete.
        ASSERT_TRUE(device.stopWavOutput());

        engine::WavData wav;
        std::string error;
        ASSERT_TRUE(engine::readWav(path, wav, error)) << error;
        EXPECT_EQ(wav.sampleRate, kRate);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.sourceFloat, type == engine::SampleType::Float32);
        ASSERT_EQ(wav.samples.size(), device.captured().size());
        // The odd stride lands on the left and right channels in turn. The tolerance leaves room
        // for rounding to 16 bits.
        for (std::size_t i = 0; i < wav.samples.size(); i += 97)
            ASSERT_NEAR(wav.samples[i] / 32767.0, device.captured()[i], 1e-3) << i;
    }
}

TEST(AudioDeviceTest, AMissingOutputRunsSilentWithOneLineAndPlayersKeepTime) {
    ::testing::internal::CaptureStderr();
    // A name that matches no device makes opening fail even on a machine with sound.
    auto device = AudioDevice::openSystem("kestrun no such device");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(device.mode(), AudioDevice::Mode::Silent);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("without sound"), std::string::npos) << log;

    auto clip = AudioClip::fromSamples(device, std::vector<float>(kRate / 4, kAmp), kRate); // 0.25 s
    SoundPlayer player(device);
    player.setClip(clip);
    player.setPitch(2.0f);
    player.play();
    // At pitch 2 this uses 0.2 s of the clip's 0.25 s, so it still plays; the next 0.05 s takes it
    // past the end. Time must advance although nothing is mixed.
    device.render(0.1);
    EXPECT_TRUE(player.isPlaying());
    device.render(0.05);
    EXPECT_FALSE(player.isPlaying()) << "0.25 s at pitch 2 lasts 0.125 s";
    EXPECT_TRUE(device.captured().empty());
}

// Waits up to a few seconds of real time for a system device's own mixer.
template <class F> bool Eventually(F done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, in case the condition came true during the final sleep.
    return done();
}

TEST(AudioDeviceTest, ASystemMixerSleepsWhileNothingSoundsAndWakesForTheNextSound) {
    auto device = AudioDevice::openSystem();
    if (device.mode() != AudioDevice::Mode::System) GTEST_SKIP() << "no output device (the null one)";
    auto clip = AudioClip::fromSamples(device, std::vector<float>(kRate / 20, kAmp), kRate); // 0.05 s
    SoundPlayer player(device);

    player.playOneShot(clip);
    device.render(AudioDevice::kSleepAfterSeconds);
    EXPECT_FALSE(device.mixerAsleep()) << "a sound is playing";
    ASSERT_TRUE(Eventually([&] { return player.oneShotsPlaying() == 0; }));
    // Quiet time adds up over render calls: half the limit leaves the mixer awake, and the second
    // half puts it to sleep.
    device.render(AudioDevice::kSleepAfterSeconds / 2);
    EXPECT_FALSE(device.mixerAsleep()) << "not quiet for long enough yet";
    device.render(AudioDevice::kSleepAfterSeconds / 2);
    EXPECT_TRUE(device.mixerAsleep());

    // Asleep, a new sound would never end: the mixer must be running again.
    player.playOneShot(clip);
    EXPECT_FALSE(device.mixerAsleep());
    EXPECT_TRUE(Eventually([&] { return player.oneShotsPlaying() == 0; })) << "the one-shot never finished";

    // A loop frozen by pauseAll lets the mixer sleep, and plays on after resumeAll.
    player.setClip(clip);
    player.play();
    device.pauseAll();
    // The player still counts as playing, but a paused sound must not keep the mixer awake.
    device.render(AudioDevice::kSleepAfterSeconds);
    EXPECT_TRUE(device.mixerAsleep());
    device.resumeAll();
    EXPECT_FALSE(device.mixerAsleep());
    EXPECT_TRUE(Eventually([&] { return !player.isPlaying(); })) << "the resumed sound never finished";
}

} // namespace
