/*
 * Builds WAV files byte by byte in memory and checks what the decoder makes of them, both the
 * formats it accepts and the ones it must refuse. The helpers put, tag and append write the
 * pieces, and wav joins them into a file from an Fmt. The later tests work with files in temporary
 * folders: they check that the clip cache decodes and reports each file once, and that the audio
 * system finds clips by name in the current folder.
 */
#include "engine/audio/Wav.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/PackedClip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tests/support/TempFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, as RIFF wants it on any machine: put(b, 0x1234, 2) appends 0x34, then
// 0x12. The size may be at most 4.
void put(Bytes& b, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Takes exactly four characters, so a shorter tag needs its padding space, as in "fmt ".
void tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(t[i]));
}
// push_back rather than insert: g++ 12 warns falsely on inserting into a small vector.
void append(Bytes& b, const Bytes& more) {
    for (auto x : more)
        b.push_back(x);
}

// The defaults describe 16-bit mono PCM, so a case names only what differs. blockAlignDelta is
// added to the correct block size, and any value but zero makes the header contradict itself.
struct Fmt {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    int blockAlignDelta = 0;
};

// A RIFF file built by hand, so each case can bend one field the way real files do.
Bytes wav(const Fmt& f, const Bytes& payload, const Bytes& before = {}, bool extensible = false) {
    Bytes fmt;
    // Bytes per frame: two channels of 16 bits give 2 x 16 / 8 = 4.
    const std::uint32_t block = f.channels * f.bits / 8u + static_cast<std::uint32_t>(f.blockAlignDelta);
    put(fmt, extensible ? 0xFFFE : f.format, 2);
    put(fmt, f.channels, 2);
    put(fmt, f.rate, 4);
    put(fmt, f.rate * block, 4);
    put(fmt, block, 2);
    put(fmt, f.bits, 2);
    // In the extensible form the format tag only points here, and the real format is in the first
    // two bytes of the 16-byte identifier. The length 22 covers what follows it: 2 + 4 + 2 + 14.
    if (extensible) {
        put(fmt, 22, 2);
        put(fmt, f.bits, 2);
        put(fmt, 0x4, 4);
        put(fmt, f.format, 2);
        append(fmt, Bytes(14, 0x11));
    }
    Bytes b;
    tag(b, "RIFF");
    // The overall size stays zero, so the decoder has to find its way by the chunk sizes alone.
    put(b, 0, 4);
    tag(b, "WAVE");
    append(b, before);
    tag(b, "fmt ");
    put(b, static_cast<std::uint32_t>(fmt.size()), 4);
    append(b, fmt);
    tag(b, "data");
    put(b, static_cast<std::uint32_t>(payload.size()), 4);
    append(b, payload);
    return b;
}

Bytes floats(std::initializer_list<float> v) {
    Bytes b;
    for (float f : v) {
        std::uint32_t bits;
        // Copies the bit pattern, so that put can write it in file order.
        std::memcpy(&bits, &f, 4);
        put(b, bits, 4);
    }
    return b;
}

TEST(WavTest, DecodesTheFormatsClipsComeIn) {
    // Chunks start on even offsets, so a size of 3 is followed by a padding byte. A reader that
    // skipped only three bytes would miss the fmt chunk after it.
    Bytes oddChunk;
    tag(oddChunk, "LIST");
    put(oddChunk, 3, 4);
    append(oddChunk, {1, 2, 3, 0}); // odd size, padded
    struct Case {
        const char* name;
        Bytes file;
        int channels;
        std::vector<std::int16_t> samples;
    };
    // Expected values are on the 16-bit scale. 8-bit samples are unsigned around 0x80, so 0xC0
    // becomes (192 - 128) x 256 = 16384; 24-bit ones lose their low byte, the 0xAA here; a float
    // of 2.0 is held at 32767.
    const Case cases[] = {
        {"pcm16 mono", wav({}, {0x00, 0x40, 0x00, 0xC0}), 1, {16384, -16384}},
        {"pcm16 stereo",
         wav({.channels = 2}, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}),
         2,
         {1, -1, -32768, 32767}},
        {"pcm8", wav({.bits = 8}, {0x80, 0xC0, 0x00}), 1, {0, 16384, -32768}},
        {"pcm24", wav({.bits = 24}, {0xAA, 0x00, 0x40, 0xAA, 0x00, 0xC0}), 1, {16384, -16384}},
        {"float32", wav({.format = 3, .bits = 32}, floats({0.5f, -1.0f, 2.0f})), 1, {16384, -32767, 32767}},
        {"extensible float", wav({.format = 3, .bits = 32}, floats({0.25f}), {}, true), 1, {8192}},
        {"chunk before fmt", wav({}, {0x00, 0x40}, oddChunk), 1, {16384}},
        {"truncated data",
         [] {
             // The header still promises four bytes but three are there: the whole sample is kept
             // and the half one dropped.
             auto b = wav({}, {0x00, 0x40, 0x00, 0xC0});
             b.resize(b.size() - 1);
             return b;
         }(),
         1,
         {16384}},
    };
    for (const auto& c : cases) {
        engine::WavData out;
        std::string error;
        ASSERT_TRUE(engine::decodeWav(c.file, out, error)) << c.name << ": " << error;
        EXPECT_EQ(out.sampleRate, 44100) << c.name;
        EXPECT_EQ(out.channels, c.channels) << c.name;
        // Bounded by both sizes so that a wrong count cannot read past the end; the size check
        // below then reports it.
        for (std::size_t i = 0; i < c.samples.size() && i < out.samples.size(); ++i)
            EXPECT_NEAR(out.samples[i], c.samples[i], 1) << c.name << " sample " << i;
        EXPECT_EQ(out.samples.size(), c.samples.size()) << c.name;
    }
}

TEST(WavTest, RejectsWhatItCannotPlay) {
    Bytes notWave = wav({}, {0, 0});
    // Offset 8 holds the form type, after the RIFF tag and the size.
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    Bytes noData = wav({}, {});
    // With an empty payload the last eight bytes are the data chunk's tag and size, so the whole
    // chunk goes.
    noData.resize(noData.size() - 8);
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"not wave", notWave},
        {"no data", noData},
        {"three channels", wav({.channels = 3}, Bytes(6))},
        {"adpcm", wav({.format = 2, .bits = 4}, Bytes(4))},
        {"bad block align", wav({.blockAlignDelta = 2}, Bytes(4))},
        {"rate zero", wav({.rate = 0}, Bytes(4))},
    };
    for (const auto& [name, bytes] : cases) {
        engine::WavData out;
        std::string error;
        EXPECT_FALSE(engine::decodeWav(bytes, out, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(ClipCacheTest, DecodesEachFileOnceAndReportsABadOneOnce) {
    auto device = engine::AudioDevice::openLoopback();
    testsupport::TempFolder dir;
    const auto good = dir / "kestrun_cache_good.wav";
    const auto bad = dir / "kestrun_cache_bad.wav";
    ASSERT_TRUE(engine::writeWav(good, std::vector<float>(441 * 2, 0.25f), 44100, 2));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // cache reads it.
    std::ofstream(bad) << "not a sound";

    engine::ClipCache cache(device);
    auto clip = cache.get(good);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frames(), 441u);
    EXPECT_DOUBLE_EQ(clip->seconds(), 0.01);
    EXPECT_EQ(clip->name(), "kestrun_cache_good");
    // Another spelling of the same path must give the same clip object, not a second decoding.
    EXPECT_EQ(cache.get(dir.path / "." / "kestrun_cache_good.wav"), clip);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cache.get(bad));
    EXPECT_FALSE(cache.get(bad));
    EXPECT_FALSE(cache.get(dir / "kestrun_cache_missing.wav"));
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Two requests for the bad file and one for the missing file make two lines, so a failure has
    // to be remembered too.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;

    EXPECT_EQ(cache.unloadUnused(), 0u) << "the good clip is still held";
    // Drops the last reference outside the cache, which is what allows the clip to be unloaded.
    clip.reset();
    EXPECT_EQ(cache.unloadUnused(), 1u);
}

TEST(AudioSystemTest, AClipIsFoundByNameInTheFolderItIsIn) {
    testsupport::TempFolder a, b;
    // Each file has its own length, 441, 882 or 1323 frames, so the frame count tells which one
    // was loaded.
    engine::WavData packed{
        .sampleRate = 44100, .channels = 1, .samples = std::vector<std::int16_t>(441, 900)};
    ASSERT_TRUE(engine::writePackedClip(a / "beep.clip", packed));
    ASSERT_TRUE(engine::writeWav(a / "horn.wav", std::vector<float>(882, 0.25f), 44100, 1));
    ASSERT_TRUE(engine::writeWav(b / "beep.wav", std::vector<float>(1323, 0.25f), 44100, 1));

    engine::AudioSystem sound(engine::AudioDevice::openLoopback());
    sound.setClipFolder(a.path);
    auto beep = sound.clip("beep");
    ASSERT_TRUE(beep) << "the packed clip";
    EXPECT_EQ(beep->frames(), 441u);
    ASSERT_TRUE(sound.clip("horn")) << "a plain WAV file";
    EXPECT_EQ(sound.clip("horn")->frames(), 882u);
    EXPECT_EQ(sound.clip("beep"), beep) << "asked again, the same clip";

    sound.setClipFolder(b.path);
    // The first beep is still held here, so a lookup by name alone would return the clip from the
    // old folder.
    ASSERT_TRUE(sound.clip("beep")) << "the same name in another folder";
    EXPECT_EQ(sound.clip("beep")->frames(), 1323u);
    ::testing::internal::CaptureStderr();
    // This name was loaded from the other folder, and that earlier success must not answer for
    // this one.
    EXPECT_FALSE(sound.clip("horn")) << "not in this folder";
    ::testing::internal::GetCapturedStderr();
}

} // namespace
