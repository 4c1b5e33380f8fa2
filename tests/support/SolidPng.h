#pragma once
// The bytes of a real PNG of one grey, as a file or a feed would carry them.
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/Bitmap.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

inline std::string SolidPng(int w, int h, unsigned char grey = 90) {
    engine::Bitmap b;
    b.width = w;
    b.height = h;
    b.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, grey);
    TempFolder t;
    EXPECT_TRUE(b.savePng(t / "solid.png"));
    std::ifstream in(t / "solid.png", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace testsupport
