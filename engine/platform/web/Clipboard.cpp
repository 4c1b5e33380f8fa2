#include "engine/platform/Clipboard.h"

#include <emscripten.h>

#include <utility>

namespace engine {

namespace {

// The page's clipboard takes text only while the page has the focus; the
// write finishes later, so a refusal is not seen here.
bool PageWrite(const std::string& text, std::string* why) {
    int ok = EM_ASM_INT(
        {
            if (typeof navigator == 'undefined' || !navigator.clipboard) return 0;
            navigator.clipboard.writeText(UTF8ToString($0)).catch(function(){});
            return 1;
        },
        text.c_str());
    if (ok == 0 && why != nullptr) *why = "the page has no clipboard";
    return ok != 0;
}

ClipboardWriter& Writer() {
    static ClipboardWriter writer = PageWrite;
    return writer;
}

std::string& LastWritten() {
    static std::string text;
    return text;
}

} // namespace

bool SetClipboardText(const std::string& text, std::string* why) {
    bool ok = Writer()(text, why);
    if (ok) LastWritten() = text;
    return ok;
}

// Reading the page's clipboard needs a permission prompt: this is what the game put there.
std::string GetClipboardText() {
    return LastWritten();
}

void SetClipboardWriter(ClipboardWriter writer) {
    Writer() = writer ? std::move(writer) : ClipboardWriter(PageWrite);
}

} // namespace engine
