#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// True for an absolute http:// or https:// URL (scheme in any case) with a host and no
// whitespace, control or non-ASCII bytes. On false, *why says what is wrong.
bool IsSafeLink(std::string_view url, std::string* why = nullptr);

// Opens an already checked link. Returns false and fills *why when it could not.
using LinkOpener = std::function<bool(const std::string& url, std::string* why)>;

// Replaces how links are opened (tests record them instead); an empty opener restores SDL's.
void SetLinkOpener(LinkOpener opener);

// Opens a safe link in the system browser, never through a shell. Logs one line to stderr:
// "opened link: URL", or "refused link: URL (reason)" / "could not open link: URL (reason)".
bool OpenLink(const std::string& url, std::string* why = nullptr);

// The URL with control and non-ASCII bytes shown as \xNN, so a log line stays one line.
std::string PrintableUrl(std::string_view url);

} // namespace engine
