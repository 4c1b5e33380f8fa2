// Downloaded images are judged by the size their header declares before
// anything decodes them: a small file may declare gigabytes of pixels.
#include "engine/render/ImageHeader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/render/Bitmap.h"
#include "engine/render/Renderer.h"
#include "tests/support/Printers.h"
#include "tests/support/SolidPng.h"

using namespace engine;

namespace {

using testsupport::SolidPng;

// The same PNG declaring another size in its header (its checksum no longer fits).
std::string Declaring(std::string png, unsigned w, unsigned h) {
    // An 8-byte signature, a 4-byte chunk length and the 4-byte type IHDR come first, so the width
    // starts at byte 16 and the height at byte 20, both with the highest byte first. 30000 is
    // 0x7530 and becomes 00 00 75 30.
    for (unsigned k = 0; k < 4; ++k) {
        png[16 + k] = static_cast<char>(w >> (24 - 8 * k));
        png[20 + k] = static_cast<char>(h >> (24 - 8 * k));
    }
    return png;
}

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

// SOI, an APP0 segment, fill bytes, then a frame header of the given kind.
std::string Jpeg(int sof, int w, int h) {
    // The APP0 length of 6 counts its own two bytes plus the four letters. In the frame header the
    // height comes before the width, each in two bytes: 640 is 0x0280 and is written as 02 80.
    return Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06,   'J',      'F',    'I',      'F', 0xFF,
                  0xFF, sof,  0x00, 0x11, 0x08, h >> 8, h & 0xFF, w >> 8, w & 0xFF, 0x03});
}

TEST(ImageHeader, ReadsTheDeclaredSizeOfPngAndJpegOnly) {
    const std::string small = SolidPng(3, 2);
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::pair<int, int>> size;
    };
    const Case cases[] = {
        {"png", small, std::pair{3, 2}},
        {"png declaring 30000x30000", Declaring(small, 30000, 30000), std::pair{30000, 30000}},
        {"png cut inside its header", small.substr(0, 20), std::nullopt},
        {"png declaring zero width", Declaring(small, 0, 5), std::nullopt},
        {"png whose first chunk is not IHDR", small.substr(0, 12) + "IDAT" + small.substr(16), std::nullopt},
        {"baseline jpeg", Jpeg(0xC0, 640, 480), std::pair{640, 480}},
        {"progressive jpeg", Jpeg(0xC2, 16000, 16000), std::pair{16000, 16000}},
        {"jpeg cut in its frame header", Jpeg(0xC0, 640, 480).substr(0, 17), std::nullopt},
        {"jpeg whose scan comes first", Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08}), std::nullopt},
        {"a huffman table is no frame", Jpeg(0xC4, 640, 480), std::nullopt},
        {"gif", "GIF89a\x01\x00\x01\x00", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ImageSize> got = ReadImageSize(c.bytes);
        ASSERT_EQ(got.has_value(), c.size.has_value());
        if (got) {
            EXPECT_EQ(std::pair(got->width, got->height), *c.size);
        }
    }
}

TEST(ImageHeader, ARegisteredSpriteOverItsSizeIsRefusedUndecoded) {
    std::unique_ptr<Renderer> r = Renderer::Offscreen(64, 64);
    EXPECT_TRUE(r->registerSprite("icon512", SolidPng(512, 512), 512));
    EXPECT_EQ(r->spriteSize("icon512"), (Vec2{512, 512}));
    EXPECT_FALSE(r->registerSprite("tall", SolidPng(1, 513), 512));
    // Decoding these would take gigabytes; the header alone refuses them.
    EXPECT_FALSE(r->registerSprite("huge", Declaring(SolidPng(1, 1), 30000, 30000), 512));
    EXPECT_FALSE(r->registerSprite("huge", Jpeg(0xC0, 30000, 30000), 512));
    EXPECT_EQ(r->spriteSize("huge"), (Vec2{0, 0}));
}

} // namespace
