#pragma once

#include <functional>
#include <string>

namespace engine {

// Puts text on the system clipboard. Returns false and fills *why when it could not, for
// example when no video subsystem is running.
bool SetClipboardText(const std::string& text, std::string* why = nullptr);

// What the clipboard holds now, empty when nothing or no video subsystem.
std::string GetClipboardText();

// Replaces how text reaches the clipboard (tests record it instead); empty restores SDL's.
using ClipboardWriter = std::function<bool(const std::string& text, std::string* why)>;
void SetClipboardWriter(ClipboardWriter writer);

} // namespace engine
