/*
 * Moves text to and from the system clipboard through SDL. Writes go through a replaceable
 * function guarded by a mutex, while reads ask SDL directly, so replacing the writer does not
 * change what is read back.
 */
#include "engine/platform/Clipboard.h"

#include <SDL.h>

#include <mutex>
#include <utility>

namespace engine {

namespace {

bool SdlWrite(const std::string& text, std::string* why) {
    // The clipboard belongs to the video subsystem: headless runs have none.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (why != nullptr) *why = "no video subsystem";
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    if (why != nullptr) *why = SDL_GetError();
    return false;
}

std::mutex writerMutex;
ClipboardWriter& Writer() {
    static ClipboardWriter writer = SdlWrite;
    return writer;
}

} // namespace

bool SetClipboardText(const std::string& text, std::string* why) {
    ClipboardWriter writer;
    {
        std::lock_guard<std::mutex> lock(writerMutex);
        // Copied so that the call below runs without the lock: a writer may itself call
        // SetClipboardWriter without deadlocking.
        writer = Writer();
    }
    return writer(text, why);
}

std::string GetClipboardText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return {};
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return {};
    std::string out(text);
    SDL_free(text);
    return out;
}

void SetClipboardWriter(ClipboardWriter writer) {
    std::lock_guard<std::mutex> lock(writerMutex);
    // Calling an empty std::function throws, so SDL's writer takes its place.
    Writer() = writer ? std::move(writer) : ClipboardWriter(SdlWrite);
}

} // namespace engine
