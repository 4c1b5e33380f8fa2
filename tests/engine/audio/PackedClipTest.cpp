/*
 * Packs sounds in memory, unpacks them again and compares samples, channels and rate, so that the
 * packing is held to be lossless. Sound and Sine build the inputs, and the first test adds noise,
 * extremes and stereo to them. The second test damages one good packing in several ways and
 * expects each to be refused with a message. The last goes through a file on disk and reads it
 * with the ordinary WAV reader.
 */
#include "engine/audio/PackedClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

using engine::WavData;

// Samples are interleaved when there are two channels, so their number should be a multiple of the
// channel count.
WavData Sound(int channels, std::vector<std::int16_t> samples, int rate = 44100) {
    WavData w;
    w.sampleRate = rate;
    w.channels = channels;
    w.sourceBits = 16;
    w.samples = std::move(samples);
    return w;
}

// A step of 0.05 radians gives about 126 samples a period, so neighbours differ little. The
// amplitude must stay within 32767 for the cast to hold it.
std::vector<std::int16_t> Sine(std::size_t n, double amplitude) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(0.05 * static_cast<double>(i))));
    return s;
}

// Every sample comes back as it went in, whatever the sound: smooth ones take
// the short codes, noise and full-scale jumps the long escape.
TEST(PackedClipTest, SamplesComeBackExactly) {
    std::vector<std::int16_t> noise(5000), extremes(3000);
    std::uint32_t seed = 7;
    // A fixed seed and unsigned wraparound give the same noise on each run; the upper 16 bits are
    // taken as the sample.
    for (auto& v : noise) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<std::int16_t>(seed >> 16);
    }
    // The cycle -32768, 32767, 0 makes steps of 65535, -32767 and -32768, so a difference between
    // neighbours can need more than 16 bits.
    for (std::size_t i = 0; i < extremes.size(); ++i)
        extremes[i] = i % 3 == 0 ? -32768 : i % 3 == 1 ? 32767 : 0;
    std::vector<std::int16_t> stereo;
    for (std::int16_t v : Sine(2500, 20000)) {
        stereo.push_back(v);
        // The second channel is inverted and half as loud, so channels swapped or mixed up would
        // not compare equal.
        stereo.push_back(static_cast<std::int16_t>(-v / 2));
    }
    const struct {
        const char* what;
        WavData sound;
    } cases[] = {
        {"nothing", Sound(1, {})},
        {"one sample", Sound(1, {-5})},
        {"silence over a block", Sound(1, std::vector<std::int16_t>(2048, 0))},
        {"a sine a sample short of two blocks", Sound(1, Sine(4095, 30000))},
        {"a sine a sample past two blocks", Sound(1, Sine(4097, 1200), 22050)},
        {"noise", Sound(1, noise)},
        {"full-scale jumps", Sound(1, extremes)},
        {"two channels", Sound(2, stereo)},
    };
    // The block cases sit on both sides of a boundary: 2048 samples fill one block, while 4095 and
    // 4097 fall one short of and one past two.
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> packed = engine::packClip(c.sound);
        WavData back;
        std::string error;
        ASSERT_TRUE(engine::unpackClip(packed, back, error)) << c.what << ": " << error;
        EXPECT_EQ(back.samples, c.sound.samples) << c.what;
        EXPECT_EQ(back.channels, c.sound.channels) << c.what;
        EXPECT_EQ(back.sampleRate, c.sound.sampleRate) << c.what;
    }
    // What the packing is for: a smooth sound takes well under its WAV bytes.
    EXPECT_LT(engine::packClip(Sound(1, Sine(44100, 8000))).size(), 44100u * 2 / 2);
}

// A damaged or cut file is refused, never read as some other sound.
TEST(PackedClipTest, DamagedFilesAreRefused) {
    const std::vector<std::uint8_t> good = engine::packClip(Sound(1, Sine(3000, 20000)));
    // Copies the good bytes and changes a single one, so each case fails for that byte alone. The
    // index must lie inside the packing.
    auto with = [&](std::size_t at, std::uint8_t v) {
        std::vector<std::uint8_t> b = good;
        b[at] = v;
        return b;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"the header alone", std::vector<std::uint8_t>(good.begin(), good.begin() + 14)},
        {"cut in the middle", std::vector<std::uint8_t>(
                                  good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"a version to come", with(4, 2)},
        {"no channels", with(5, 0)},
        {"a rate of nothing",
         [&] {
             // All four rate bytes are cleared, since any one left over could still make a rate
             // above zero.
             std::vector<std::uint8_t> b = good;
             b[6] = b[7] = b[8] = b[9] = 0;
             return b;
         }()},
        {"more frames than bits", with(13, 0x7F)},
        {"an unknown predictor", with(14, 9)},
    };
    for (const auto& c : cases) {
        WavData out;
        std::string error;
        EXPECT_FALSE(engine::unpackClip(c.bytes, out, error)) << c.what;
        // A refusal must also say why, as callers show this text.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// The game reads a packed clip where it reads a WAV file.
TEST(PackedClipTest, ReadLikeAWavFile) {
    testsupport::TempFolder dir;
    const WavData sound = Sound(1, Sine(1000, 9000), 22050);
    ASSERT_TRUE(engine::writePackedClip(dir / "tone.clip", sound));
    WavData back;
    std::string error;
    // The file goes through readWav, not unpackClip, so the reader itself has to tell a packed
    // clip from a WAV file.
    ASSERT_TRUE(engine::readWav(dir / "tone.clip", back, error)) << error;
    EXPECT_EQ(back.samples, sound.samples);
    EXPECT_EQ(back.sampleRate, 22050);
}

} // namespace
