/*
 * Checks that clipboard calls fail with a reason when SDL video is off, round-trip text when it is
 * on, and go to a replacement writer when one is set.
 */
#include "engine/platform/Clipboard.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/EngineSeams.h"

namespace engine {
namespace {

TEST(Clipboard, WithoutVideoItFailsPlainly) {
    // Holds only if no earlier test in the process left video running.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    std::string why;
    EXPECT_FALSE(SetClipboardText("score 10", &why));
    EXPECT_EQ(why, "no video subsystem");
    EXPECT_EQ(GetClipboardText(), "");
}

TEST(Clipboard, WithVideoTextRoundTrips) {
    // The dummy driver needs no display; the hint must precede the init.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_TRUE(SetClipboardText("I scored 1234 in Kestrun"));
    EXPECT_EQ(GetClipboardText(), "I scored 1234 in Kestrun");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Clipboard, WriterSeamReplacesTheSystemClipboard) {
    testsupport::EngineSeams seams;
    std::string copied;
    seams.clipboard([&](const std::string& text, std::string*) {
        copied = text;
        return true;
    });
    EXPECT_TRUE(SetClipboardText("shared"));
    EXPECT_EQ(copied, "shared");
    // Null brings back the system clipboard, which fails here without video.
    SetClipboardWriter(nullptr);
    EXPECT_FALSE(SetClipboardText("after restore"));
    EXPECT_EQ(copied, "shared");
}

} // namespace
} // namespace engine
