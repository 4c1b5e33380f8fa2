// Decoding has a time budget on both paths: on a thread of its own (a window)
// the waiting side gives up when the time is up; at once (headless, the
// browser) an answer that came too late is refused all the same.
#include "engine/render/ImageDecode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/SolidPng.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

using testsupport::SolidPng;

TEST(ImageDecode, WithinItsTimeOnAThreadOrAtOnce) {
    const std::string png = SolidPng(256, 256, 77);
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "on a thread" : "at once");
        std::shared_ptr<ImageDecode> d = StartImageDecode(png, {512, 5.0}, threaded);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!d->done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DecodedImage got = d->take();
        ASSERT_TRUE(got.image) << got.error;
        EXPECT_EQ(got.image->width, 256);
        EXPECT_EQ(got.image->pixel(3, 3), (Rgba{77, 77, 77, 77}));

        // No time at all: refused whichever way it ran.
        std::shared_ptr<ImageDecode> late = StartImageDecode(png, {512, 0.0}, threaded);
        ASSERT_TRUE(late->done()) << "the time is up at once";
        got = late->take();
        EXPECT_FALSE(got.image);
        EXPECT_NE(got.error.find("longer than 0 ms"), std::string::npos) << got.error;
    }
}

} // namespace
} // namespace engine
