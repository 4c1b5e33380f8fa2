/*
 * Vets a URL, then passes it to a replaceable opener that defaults to SDL's. OpenLink runs
 * IsSafeLink first, so the opener sees only URLs that passed, and a refusal from either step
 * reaches stderr, the trace and the caller's why. The current opener is shared state behind one
 * mutex, held while it is copied or replaced but not while it runs.
 */
#include "engine/platform/OpenLink.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool SdlOpen(const std::string& url, std::string* why) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    if (why != nullptr) *why = SDL_GetError();
    return false;
}

std::mutex openerMutex;
LinkOpener& Opener() {
    static LinkOpener opener = SdlOpen;
    return opener;
}

} // namespace

bool IsSafeLink(std::string_view url, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why != nullptr) *why = reason;
        return false;
    };
    if (url.empty()) return fail("empty");
    for (char ch : url) {
        // Where char is signed, bytes from 0x80 up would be negative; the cast keeps the range
        // test correct for them.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f) return fail("whitespace, control or non-ASCII character");
    }
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "http://")) {
        rest = 7;
    } else if (StartsWithNoCase(url, "https://")) {
        rest = 8;
    } else {
        return fail("only http and https links are opened");
    }
    const std::string_view authority = url.substr(rest, url.find_first_of("/?#", rest) - rest);
    // Anything up to the last '@' is user info: "me@host:80" leaves "host:80", while "me@" leaves
    // nothing and is refused.
    const std::size_t at = authority.rfind('@');
    const std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (hostPort.empty() || hostPort.front() == ':') return fail("no host");
    // Browsers read a backslash in an http URL as a slash, so they could end the host earlier than
    // the split above does.
    if (authority.find('\\') != std::string_view::npos) return fail("backslash in host");
    return true;
}

std::string PrintableUrl(std::string_view url) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        // Unlike the check in IsSafeLink, this lets a space through; a line feed becomes \x0A.
        if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += ch;
        }
    }
    return out;
}

void SetLinkOpener(LinkOpener opener) {
    std::lock_guard<std::mutex> lock(openerMutex);
    // Calling an empty std::function throws, so an empty one is never stored.
    Opener() = opener ? std::move(opener) : LinkOpener(SdlOpen);
}

bool OpenLink(const std::string& url, std::string* why) {
    std::string reason;
    if (!IsSafeLink(url, &reason)) {
        std::fprintf(stderr, "refused link: %s (%s)\n", PrintableUrl(url).c_str(), reason.c_str());
        Trace("link", {{"url", PrintableUrl(url)}, {"opened", false}, {"reason", reason}});
        if (why != nullptr) *why = reason;
        return false;
    }
    // Calling a copy outside the lock lets an opener call SetLinkOpener itself without deadlock.
    LinkOpener opener;
    {
        std::lock_guard<std::mutex> lock(openerMutex);
        opener = Opener();
    }
    if (!opener(url, &reason)) {
        std::fprintf(stderr, "could not open link: %s (%s)\n", PrintableUrl(url).c_str(),
                     PrintableText(reason).c_str());
        // The raw URL will do here: having passed IsSafeLink, it holds printable ASCII only.
        Trace("link", {{"url", url}, {"opened", false}, {"reason", reason}});
        if (why != nullptr) *why = reason;
        return false;
    }
    std::fprintf(stderr, "opened link: %s\n", PrintableUrl(url).c_str());
    Trace("link", {{"url", url}, {"opened", true}});
    return true;
}

} // namespace engine
